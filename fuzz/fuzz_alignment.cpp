// libFuzzer target: a test and a copy made from any bytes, aligned under a
// way of splitting the search that the input chooses, must give an
// alignment of the two texts with the reference grading's wrong, missed and
// extra characters and its very marks; with the copy's ends free, the same
// part of the copy and the same marks in it. Any difference aborts, so the
// fuzzer reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grade/alignment.hpp"
#include "grade/reference_grading.hpp"

using namespace plor;

namespace {

// Few characters make many ties, which is where the tie rule decides.
constexpr std::string_view Characters = "AB5.ETO,";

// The longest text aligned, so that the plain reference stays quick.
constexpr std::size_t MaxCharacters = 600;

[[noreturn]] void fail(const char* what, const std::string& test, const std::string& copy) {
    std::fprintf(stderr, "%s\ntest: %s\ncopy: %s\n", what, test.c_str(), copy.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first byte picks the splitting, the second where the test ends;
    // each byte after them is a character, its high bits the alphabet's size.
    const std::uint8_t how = data[0];
    const std::size_t rest = size - 2;
    const std::size_t testSize = rest * data[1] / 255;
    std::string test;
    std::string copy;
    for (std::size_t at = 0; at < rest && at < 2 * MaxCharacters; ++at) {
        const std::uint8_t byte = data[2 + at];
        const std::size_t alphabet = 2 + (how >> 5) % 7;
        (at < testSize ? test : copy) += Characters[byte % alphabet];
    }
    grade::AlignmentLimits limits;
    limits.tableCells = (how & 1) ? 1 : 64;
    limits.cellSearchCells = (how & 2) ? std::int64_t{1} << 40 : 0;
    limits.crossingWindow = (how & 4) ? 0 : 3;
    limits.firstSlack = (how & 8) ? 1 : 16;

    const std::vector<grade::Edit> edits = alignCopy(test, copy, limits);
    const std::string fault = test::alignmentFault(test, copy, edits);
    if (!fault.empty()) fail(fault.c_str(), test, copy);
    const grade::ErrorCounts found = countErrors(edits);
    const test::ReferenceErrors expected = test::referenceErrors(test, copy);
    if (found.wrong != expected.wrong || found.missed != expected.missed || found.extra != expected.extra)
        fail("errors differ from the reference", test, copy);
    if (edits != test::referenceEdits(test, copy)) fail("marks differ from the reference", test, copy);

    // The copy's ends free: the same part and the same marks in it.
    const grade::FreeEndsAlignment part = alignCopyFreeEnds(test, copy, limits);
    const test::ReferencePart expectedPart = test::referencePart(test, copy);
    if (part.first != expectedPart.first || part.end != expectedPart.end)
        fail("the copy's part differs from the reference", test, copy);
    const std::string piece = copy.substr(part.first, part.end - part.first);
    const std::string pieceFault = test::alignmentFault(test, piece, part.edits);
    if (!pieceFault.empty()) fail(pieceFault.c_str(), test, copy);
    if (part.edits != test::referenceEdits(test, piece))
        fail("marks of the copy's part differ from the reference", test, copy);
    return 0;
}
