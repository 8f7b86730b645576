// The fast listing and the summary against the plain reference, on
// thousands of seeded random texts: every byte value, sizes around the read
// and slot buffers, fillers that open rows, and texts past 32,767 slots.
// Whole reports are compared byte for byte, and which byte values were noted.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "exam/slot_listing.hpp"
#include "exam/summary.hpp"
#include "support/reference_listing.hpp"
#include "support/slot_kernels.hpp"
#include "support/report_capture.hpp"

namespace plor::exam {
namespace {

using Random = std::mt19937_64;

// Bytes drawn from a mix that favours what the listing treats specially:
// small and capital letters, two-slot characters, separators, high bytes.
std::string randomText(Random& random, std::size_t size) {
    static const std::string counted = "abcxyzABCXYZ0123456789.,?/-@$";
    static const std::string skipped = " \t\r\n\x1a_+=:;\x7f\x80\xe1\xff";
    std::uniform_int_distribution<int> kind(0, 9), byte(0, 255);
    std::string text(size, '\0');
    for (char& c : text) {
        int k = kind(random);
        if (k < 3)
            c = static_cast<char>(byte(random));
        else if (k < 8)
            c = counted[static_cast<std::size_t>(byte(random)) % counted.size()];
        else
            c = skipped[static_cast<std::size_t>(byte(random)) % skipped.size()];
    }
    return text;
}

// The report as SlotListing writes it with `kernel`, the text fed in pieces
// of random sizes, and the summary that follows.
std::string pieceByPieceReport(const std::string& text, SlotKernel kernel, Random& random, TallyTable& tallies) {
    std::uniform_int_distribution<std::size_t> piece(1, 40000);
    test::PieceListing listed = test::listInPieces(text, kernel, [&] { return piece(random); });
    tallies = listed.tallies;
    return listed.text + test::summaryText(listed.tallies, listed.slots);
}

// The listing notes, once, exactly the characters the reference counted.
void expectSameTallies(const test::ReferenceListing& expected, const TallyTable& actual, std::size_t caseNo) {
    for (int b = 0; b < 256; ++b) {
        std::int64_t occurs = expected.counts[static_cast<std::size_t>(b)] != 0 ? 1 : 0;
        ASSERT_EQ(actual.count(static_cast<unsigned char>(b)), occurs) << "case " << caseNo << ", byte " << b;
    }
}

std::vector<std::size_t> caseSizes(Random& random) {
    std::vector<std::size_t> sizes;
    std::uniform_int_distribution<std::size_t> small(0, 300);
    for (int i = 0; i < 3000; ++i) sizes.push_back(small(random));
    // Around the 16-byte groups, the slot chunk and the read block.
    for (std::size_t edge : {std::size_t{16}, std::size_t{32}, std::size_t{8192}, std::size_t{16384},
                             std::size_t{65536}, std::size_t{131072}})
        for (std::size_t delta = 0; delta < 3; ++delta) {
            sizes.push_back(edge - 1 - delta);
            sizes.push_back(edge + delta);
        }
    // Long enough to pass 32,767 slots.
    sizes.push_back(60000);
    sizes.push_back(250000);
    return sizes;
}

TEST(Differential, FastListingWritesTheReferenceReport) {
    Random random(20261222);
    std::size_t caseNo = 0;
    for (std::size_t size : caseSizes(random)) {
        ++caseNo;
        std::string text = randomText(random, size);
        const test::ReferenceListing reference = test::referenceListing(text);
        const std::string expected = reference.text + test::referenceSummary(reference);

        test::Analysis whole = test::analyse(text);
        ASSERT_EQ(whole.report, expected)
            << "case " << caseNo << ", " << size << " bytes: " << test::firstDifference(expected, whole.report);
        expectSameTallies(reference, whole.tallies, caseNo);

        for (SlotKernel kernel : test::kernelsHere()) {
            TallyTable tallies;
            std::string pieces = pieceByPieceReport(text, kernel, random, tallies);
            ASSERT_EQ(pieces, expected) << "case " << caseNo << ", " << size << " bytes in pieces, "
                                        << test::kernelName(kernel)
                                        << " kernel: " << test::firstDifference(expected, pieces);
            expectSameTallies(reference, tallies, caseNo);
        }
    }
}

// Two-slot characters only, in runs whose length shifts the filler across
// every column, so that fillers open rows again and again.
TEST(Differential, FillersOpeningRowsMatchTheReference) {
    Random random(73);
    std::uniform_int_distribution<int> letters(0, 24);
    for (int run = 0; run < 200; ++run) {
        std::string text(static_cast<std::size_t>(letters(random)), 'k');
        text += std::string(static_cast<std::size_t>(run) * 7 % 500 + 1, '9');
        text += ".?,";
        const std::string expected = test::referenceReport(text);
        test::Analysis whole = test::analyse(text);
        ASSERT_EQ(whole.report, expected) << test::firstDifference(expected, whole.report);
    }
}

}  // namespace
}  // namespace plor::exam
