// The slot listing: row breaks, folding, what is skipped, the tallies, and
// texts that straddle the read buffer or pass the range of 16-bit counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "exam/row_number.hpp"
#include "exam/slot_listing.hpp"
#include "support/reference_listing.hpp"
#include "support/slot_kernels.hpp"
#include "support/report_capture.hpp"

namespace plor {
namespace {

using test::analyse;
using namespace std::string_literals;

const std::string Head =
    "- ORSENTIK ver 2.0,  04/15/89 -\n"
    "\n"
    "      ....5...10...15...20...25\n";

struct ListingCase {
    const char* name;
    std::string text;
    std::string listing;  // what follows the head
    SlotCount slots;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class Listing : public testing::TestWithParam<ListingCase> {};

TEST_P(Listing, WritesTheRowsOfTheText) {
    const ListingCase& c = GetParam();
    test::Analysis result = analyse(c.text, false);
    EXPECT_EQ(result.report, Head + c.listing);
    EXPECT_EQ(result.slots, c.slots);
    EXPECT_EQ(result.end, ListingEnd::TextEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Listing,
    testing::Values(
        ListingCase{"Empty", "", "    0 ", 0},
        ListingCase{"OneFullRowOpensTheNextRow", "abcdefghijklmnopqrstuvwxy",
                    "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n   25 ", 25},
        ListingCase{"FillerOpensARow", "abcdefghijklmnopqrstuvwx1",
                    "    0 ABCDEFGHIJKLMNOPQRSTUVWX1\n   25 _", 26},
        ListingCase{"LinesOfTheTextPlayNoPart", "NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n",
                    "    0 NOWISTHETIMEFORALLGOODMEN\n   25 ,_7_3_._", 33},
        ListingCase{"TwoSlotCharactersFillExactlyTwoRows", "0123456789012345678901234",
                    "    0 0_1_2_3_4_5_6_7_8_9_0_1_2\n   25 _3_4_5_6_7_8_9_0_1_2_3_4_\n   50 ",
                    50},
        ListingCase{"HighBytesAreSkippedAndReadingGoesOn", "ab\xff\xe1" "cd\xff", "    0 ABCD", 4},
        ListingCase{"UncountedBytesVanish",
                    "a_+=:;%&'()*<>\t\r\n\x1a \x7f\0b"s,
                    "    0 AB", 2},
        ListingCase{"MarksTakeOneOrTwoSlots", "$@-/,.?", "    0 $@-/,_._?_", 10}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ListingTallies, CountOccurrencesOfFoldedCharacters) {
    test::Analysis result = analyse("qQq 777 $", false);
    EXPECT_EQ(result.tallies.count('Q'), 3);
    EXPECT_EQ(result.tallies.count('7'), 3);
    EXPECT_EQ(result.tallies.count('$'), 1);
    EXPECT_EQ(result.slots, 3 + 6 + 1);
    EXPECT_EQ(result.report, Head + "    0 QQQ7_7_7_$");
}

TEST(ListingTallies, EveryRequiredCharacterOnceTakes56Slots) {
    test::Analysis result = analyse(std::string(RequiredSet), false);
    EXPECT_EQ(result.slots, 30 + 2 * 13);
    EXPECT_TRUE(result.tallies.holdsRequiredSet());
    for (char c : RequiredSet) EXPECT_EQ(result.tallies.count(static_cast<unsigned char>(c)), 1);
}

// A text of every byte value in a scrambled order, long enough to fill the
// read buffer several times over and end part-way into it.
std::string mixedText(std::size_t size) {
    std::string text(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return text;
}

TEST(ListingBlocks, TextStraddlingTheReadBufferListsAsOneText) {
    for (std::size_t size : {std::size_t{128 * 1024 - 1}, std::size_t{128 * 1024},
                             std::size_t{3 * 128 * 1024 + 7}}) {
        std::string text = mixedText(size);
        test::ReferenceListing expected = test::referenceListing(text);
        test::Analysis result = analyse(text, false);
        EXPECT_EQ(result.report, expected.text)
            << "size " << size << ": " << test::firstDifference(expected.text, result.report);
        EXPECT_EQ(result.slots, expected.slots);
    }
}

// Every test that loops over the kernels runs the vector one only where the
// processor has SSSE3; this says so where it does not.
TEST(SlotKernels, TheVectorKernelRunsOnThisProcessor) {
    if (!vectorKernelAvailable())
        GTEST_SKIP() << "the vector kernel is not built for this processor or it lacks SSSE3: "
                        "only the portable kernel is tested here";
    EXPECT_EQ(fastestSlotKernel(), SlotKernel::Vector);
}

TEST(ListingBlocks, RowsComeOutTheSameHoweverTheTextIsSplit) {
    std::string text = mixedText(40000);
    std::string whole = test::referenceListing(text).text;
    for (std::size_t piece : {1u, 2u, 3u, 24u, 25u, 26u, 8191u, 8192u, 8193u, 40000u}) {
        std::string got =
            test::listInPieces(text, SlotKernel::Vector, [piece] { return piece; }).text;
        EXPECT_EQ(got, whole) << "pieces of " << piece << ": " << test::firstDifference(whole, got);
    }
}

TEST(ListingBlocks, TextsPastThe16BitRangeKeepTheirTrueRowNumbers) {
    test::Analysis result = analyse(std::string(100000, 'e'), false);
    EXPECT_EQ(result.slots, 100000);
    EXPECT_NE(result.report.find("\n32750 EEEEEEEEEEEEEEEEEEEEEEEEE\n32775 E"), std::string::npos);
    EXPECT_NE(result.report.find("\n99975 EEEEEEEEEEEEEEEEEEEEEEEEE\n100000 "), std::string::npos);
    EXPECT_EQ(result.report.substr(result.report.size() - 8), "\n100000 ");
    EXPECT_EQ(result.tallies.count('E'), 100000);
}

// One pair counter takes every pair of a text of one letter: 131,072 e are
// 65,536 increments of it, one more than 16 bits hold.
TEST(ListingTallies, PassSixteenBitsOnOnePairCounter) {
    for (SlotKernel kernel : test::kernelsHere()) {
        std::string text(131072, 'e');
        test::PieceListing listed = test::listInPieces(text, kernel, [] { return 65536; });
        EXPECT_EQ(listed.tallies.count('E'), 131072);
        EXPECT_EQ(listed.slots, 131072);
    }
}

// The pair table is folded into the totals every so many bytes; a small
// interval folds it hundreds of times, at every place in the slot chunks.
TEST(ListingTallies, StayExactAcrossFoldsOfThePairTable) {
    std::string text = mixedText(50000);
    test::ReferenceListing expected = test::referenceListing(text);
    for (std::uint64_t interval : {2u, 64u, 66u, 8190u})
        for (SlotKernel kernel : test::kernelsHere()) {
            test::PieceListing listed =
                test::listInPieces(text, kernel, [] { return 3000; }, interval);
            EXPECT_EQ(listed.text, expected.text) << "fold every " << interval;
            for (char c : RequiredSet) {
                auto folded = static_cast<unsigned char>(c);
                ASSERT_EQ(listed.tallies.count(folded), expected.counts[folded])
                    << c << ", fold every " << interval;
            }
        }
}

// What keeps the counters from overflowing: between folds, no pair counter
// takes more than half the interval's bytes.
TEST(PairTallyTest, FoldsBeforeAnyCounterCanTakeMoreThanTheIntervalAllows) {
    constexpr std::size_t Interval = 64;
    PairTally tally(Interval);
    const std::string text(Interval, 'e');
    char slots[2 * Interval + SlotSpill];
    for (int round = 1; round <= 100; ++round) {
        PairTally::Counter* pairs = tally.pairsFor(Interval);
        toSlotsPortable(reinterpret_cast<const unsigned char*>(text.data()), Interval, slots, pairs);
        PairTally::Counter most =
            *std::max_element(pairs, pairs + TallyIndexes * TallyIndexes);
        ASSERT_LE(most, Interval / 2) << "round " << round;
        ASSERT_EQ(tally.total('E'), Interval * static_cast<std::uint64_t>(round));
    }
}

// The totals take what the pairs held at each fold, however much: here as if
// 2^32 e had been counted between folds, three times over.
TEST(PairTallyTest, TotalsPassThirtyTwoBits) {
    PairTally tally(64);
    const std::size_t ee = PairTally::pairIndex(TallyIndexOf['E'], TallyIndexOf['E']);
    for (int round = 0; round < 3; ++round) tally.pairsFor(64)[ee] += PairTally::Counter{1} << 31;
    EXPECT_EQ(tally.total('E'), 3 * (std::uint64_t{1} << 32));
}

// A text of more than 2^31 letters, listed in memory into a report that is
// thrown away: its length and its tally pass 31 bits.
TEST(ListingTallies, SlotCountAndTalliesPassThirtyOneBits) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    {
        ReportStream report(sink);
        SlotListing listing(report);
        const std::string block(1 << 20, 'e');
        const std::int64_t blocks = (std::int64_t{1} << 31) / static_cast<std::int64_t>(block.size());
        for (std::int64_t b = 0; b < blocks; ++b)
            listing.list(reinterpret_cast<const unsigned char*>(block.data()), block.size());
        listing.list(reinterpret_cast<const unsigned char*>("e7"), 2);
        EXPECT_EQ(listing.slots(), (std::int64_t{1} << 31) + 3);
        EXPECT_EQ(listing.tallies().count('E'), (std::int64_t{1} << 31) + 1);
        EXPECT_TRUE(report.flush());
    }
    std::fclose(sink);
}

// Row numbers from any row, against printf's "\n%5d ".
TEST(RowNumberTest, CountsOnFromAnyRowAndWidens) {
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{75}, std::int64_t{9950},
                               std::int64_t{99950}, std::int64_t{2147483625},
                               std::int64_t{99999999999950}, std::int64_t{999999999999999950}}) {
        RowNumber row(start);
        for (std::int64_t next = start + 25; next <= start + 300; next += 25) {
            row.advance();
            char out[RowNumber::Room];
            std::string got(out, row.writeTo(out));
            char expected[40];
            std::snprintf(expected, sizeof expected, "\n%5lld ", static_cast<long long>(next));
            ASSERT_EQ(got, expected) << "from " << start;
        }
    }
}

}  // namespace
}  // namespace plor
