// libFuzzer target: any bytes through both listing kernels, fed in pieces
// whose sizes the input chooses, must give exactly the reference listing and
// tallies. Any difference aborts, so the fuzzer reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "exam/listing.hpp"
#include "reference_listing.hpp"
#include "report_capture.hpp"

namespace {

using namespace plor;

// The first two bytes choose the piece size; the rest is the text.
std::string listInPieces(const std::string& text, std::size_t piece, SlotKernel kernel,
                         TallyTable& tallies) {
    test::CapturedText out;
    {
        ReportStream report(out.file());
        SlotListing listing(report, kernel);
        listing.writeHead();
        auto bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (std::size_t at = 0; at < text.size(); at += piece)
            listing.list(bytes + at, std::min(piece, text.size() - at));
        listing.tallyInto(tallies);
        report.flush();
    }
    return out.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t piece = 1 + (size >= 2 ? std::size_t{data[0]} | std::size_t{data[1]} << 8 : 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    test::ReferenceListing expected = test::referenceListing(text);
    for (SlotKernel kernel : {SlotKernel::Portable, SlotKernel::Fastest}) {
        TallyTable tallies;
        if (listInPieces(text, piece, kernel, tallies) != expected.text) {
            std::fprintf(stderr, "listing differs from the reference\n");
            std::abort();
        }
        for (char c : RequiredSet) {
            auto folded = static_cast<unsigned char>(c);
            if (tallies.count(folded) != expected.tallies.count(folded)) {
                std::fprintf(stderr, "tally of %c differs from the reference\n", c);
                std::abort();
            }
        }
    }
    return 0;
}
