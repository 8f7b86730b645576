// The slot listing: row breaks, folding, what is skipped, the characters
// noted, and texts that straddle the read buffer or pass 16 and 31 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exam/row_number.hpp"
#include "exam/slot_listing.hpp"
#include "support/reference_listing.hpp"
#include "support/slot_kernels.hpp"
#include "support/report_capture.hpp"

namespace plor::exam {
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
    testing::Values(ListingCase{"Empty", "", "    0 ", 0},
                    ListingCase{"OneFullRowOpensTheNextRow", "abcdefghijklmnopqrstuvwxy",
                                "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n   25 ", 25},
                    ListingCase{"FillerOpensARow", "abcdefghijklmnopqrstuvwx1",
                                "    0 ABCDEFGHIJKLMNOPQRSTUVWX1\n   25 _", 26},
                    ListingCase{"LinesOfTheTextPlayNoPart", "NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n",
                                "    0 NOWISTHETIMEFORALLGOODMEN\n   25 ,_7_3_._", 33},
                    ListingCase{"TwoSlotCharactersFillExactlyTwoRows", "0123456789012345678901234",
                                "    0 0_1_2_3_4_5_6_7_8_9_0_1_2\n   25 _3_4_5_6_7_8_9_0_1_2_3_4_\n   50 ", 50},
                    ListingCase{"HighBytesAreSkippedAndReadingGoesOn",
                                "ab\xff\xe1"
                                "cd\xff",
                                "    0 ABCD", 4},
                    ListingCase{"UncountedBytesVanish", "a_+=:;%&'()*<>\t\r\n\x1a \x7f\0b"s, "    0 AB", 2},
                    ListingCase{"MarksTakeOneOrTwoSlots", "$@-/,.?", "    0 $@-/,_._?_", 10}),
    [](const auto& param) { return std::string(param.param.name); });

// The report tells which characters occur, not how often: each one present
// is noted once, under its capital, and nothing else is.
TEST(ListingTallies, NoteEachFoldedCharacterOnce) {
    test::Analysis result = analyse("qQq 777 $ _ \xd1", false);
    EXPECT_EQ(result.slots, 3 + 6 + 1);
    EXPECT_EQ(result.report, Head + "    0 QQQ7_7_7_$");
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        bool present = byte == 'Q' || byte == '7' || byte == '$';
        EXPECT_EQ(result.tallies.count(byte), present ? 1 : 0) << "byte " << b;
    }
}

TEST(ListingTallies, EveryRequiredCharacterOnceTakes56Slots) {
    test::Analysis result = analyse(std::string(RequiredSet), false);
    EXPECT_EQ(result.slots, 30 + 2 * 13);
    EXPECT_TRUE(result.tallies.holdsRequiredSet());
    for (char c : RequiredSet) EXPECT_TRUE(result.tallies.isPresent(static_cast<unsigned char>(c))) << c;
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
    for (std::size_t size : {std::size_t{128 * 1024 - 1}, std::size_t{128 * 1024}, std::size_t{3 * 128 * 1024 + 7}}) {
        std::string text = mixedText(size);
        test::ReferenceListing expected = test::referenceListing(text);
        test::Analysis result = analyse(text, false);
        EXPECT_EQ(result.report, expected.text)
            << "size " << size << ": " << test::firstDifference(expected.text, result.report);
        EXPECT_EQ(result.slots, expected.slots);
    }
}

// Every test that loops over the kernels runs a vector one only where the
// processor has its instructions; these say so where it has not.
TEST(SlotKernels, TheVectorKernelRunsOnThisProcessor) {
    if (!slotKernelAvailable(SlotKernel::Vector))
        GTEST_SKIP() << "the vector kernel is not built for this processor or it lacks SSSE3: "
                        "only the portable kernel is tested here";
    EXPECT_NE(fastestSlotKernel(), SlotKernel::Portable);
}

TEST(SlotKernels, TheWideKernelRunsOnThisProcessor) {
    if (!slotKernelAvailable(SlotKernel::Wide))
        GTEST_SKIP() << "the wide kernel is not built for this processor or it lacks AVX-512 "
                        "VBMI2: the wide kernel is not tested here";
    EXPECT_EQ(fastestSlotKernel(), SlotKernel::Wide);
}

TEST(ListingBlocks, RowsComeOutTheSameHoweverTheTextIsSplit) {
    std::string text = mixedText(40000);
    std::string whole = test::referenceListing(text).text;
    for (std::size_t piece : {1u, 2u, 3u, 24u, 25u, 26u, 8191u, 8192u, 8193u, 40000u}) {
        std::string got = test::listInPieces(text, SlotKernel::Vector, [piece] { return piece; }).text;
        EXPECT_EQ(got, whole) << "pieces of " << piece << ": " << test::firstDifference(whole, got);
    }
}

TEST(ListingBlocks, TextsPastThe16BitRangeKeepTheirTrueRowNumbers) {
    test::Analysis result = analyse(std::string(100000, 'e'), false);
    EXPECT_EQ(result.slots, 100000);
    EXPECT_NE(result.report.find("\n32750 EEEEEEEEEEEEEEEEEEEEEEEEE\n32775 E"), std::string::npos);
    EXPECT_NE(result.report.find("\n99975 EEEEEEEEEEEEEEEEEEEEEEEEE\n100000 "), std::string::npos);
    EXPECT_EQ(result.report.substr(result.report.size() - 8), "\n100000 ");
    EXPECT_TRUE(result.tallies.isPresent('E'));
}

// A character is noted wherever it first comes: late in a long text, in
// every column of a kernel's vector and of the slot chunk, in a piece after
// others, and when another new character has already been seen in its chunk.
TEST(ListingTallies, NoteACharacterWhereverItFirstComes) {
    const std::string filler(3 * SlotListing::SlotChunk + 200, 'e');
    for (SlotKernel kernel : test::kernelsHere())
        for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{63},
                               std::size_t{64}, std::size_t{65}, SlotListing::SlotChunk - 1, SlotListing::SlotChunk,
                               2 * SlotListing::SlotChunk + 77, filler.size() - 1})
            for (std::size_t piece : {std::size_t{1000}, filler.size()}) {
                std::string text = filler;
                text[at / 2] = 'q';
                text[at] = '@';
                test::PieceListing listed = test::listInPieces(text, kernel, [piece] { return piece; });
                for (char c : RequiredSet) {
                    auto folded = static_cast<unsigned char>(c);
                    bool present = c == 'E' || c == '@' || (c == 'Q' && at / 2 != at);
                    ASSERT_EQ(listed.tallies.isPresent(folded), present)
                        << c << " at " << at << ", " << test::kernelName(kernel) << " kernel, pieces of " << piece;
                }
            }
}

// What each kernel tells of a block: whether it holds a character not seen
// yet, against a plain look at the bytes, on random texts and seen sets.
TEST(SlotKernels, TellWhetherABlockHoldsAnUnseenCharacter) {
    std::uint32_t state = 2718;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    static const std::string bytes = "aAzZ09.,?/-@$_ \n\xc1\xe1\x80\xff`{";
    std::vector<char> slots(2 * 300 + SlotSpill);
    for (int round = 0; round < 2000; ++round) {
        UnseenCharacters unseen;
        std::string seenText;
        for (std::size_t n = next() % 44; n > 0; --n) seenText += RequiredSet[next() % RequiredSet.size()];
        unseen.see(reinterpret_cast<const unsigned char*>(seenText.data()), seenText.size());
        std::string text(next() % 300, 'E');
        for (char& c : text)
            if (next() % 8 == 0) c = bytes[next() % bytes.size()];
        bool expected = false;
        for (char c : text) {
            auto folded = foldByte(static_cast<unsigned char>(c));
            if (classify(folded) != CharClass::NotCounted && !unseen.isSeen(folded)) expected = true;
        }
        for (SlotKernel kernel : test::kernelsHere()) {
            SlotRun run =
                toSlots(kernel, reinterpret_cast<const unsigned char*>(text.data()), text.size(), slots.data(), unseen);
            ASSERT_EQ(run.sawUnseen, expected) << "round " << round << ", " << test::kernelName(kernel)
                                               << " kernel, seen \"" << seenText << "\", text \"" << text << "\"";
        }
    }
}

// A text of more than 2^31 letters, listed in memory into a report that is
// thrown away: its length passes 31 bits, and a last new character is noted.
TEST(ListingTallies, SlotCountAndTalliesPassThirtyOneBits) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    {
        OutputStream report(sink);
        SlotListing listing(report);
        const std::string block(1 << 20, 'e');
        const std::int64_t blocks = (std::int64_t{1} << 31) / static_cast<std::int64_t>(block.size());
        for (std::int64_t b = 0; b < blocks; ++b)
            listing.list(reinterpret_cast<const unsigned char*>(block.data()), block.size());
        listing.list(reinterpret_cast<const unsigned char*>("e7"), 2);
        EXPECT_EQ(listing.slots(), (std::int64_t{1} << 31) + 3);
        EXPECT_TRUE(listing.tallies().isPresent('E'));
        EXPECT_TRUE(listing.tallies().isPresent('7'));
        EXPECT_FALSE(listing.tallies().isPresent('8'));
        EXPECT_TRUE(report.flush());
    }
    std::fclose(sink);
}

// Row numbers from any row, against printf's "\n%5d ".
TEST(RowNumberTest, CountsOnFromAnyRowAndWidens) {
    for (std::int64_t start :
         {std::int64_t{0}, std::int64_t{75}, std::int64_t{9950}, std::int64_t{99950}, std::int64_t{2147483625},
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
}  // namespace plor::exam
