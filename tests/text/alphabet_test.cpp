// The exam alphabet, byte by byte, against the class table written out as
// byte ranges, and the completeness test of the required set.
#include <gtest/gtest.h>

#include <set>

#include "text/alphabet.hpp"

namespace plor {
namespace {

struct ByteRange {
    int first, last;
};

// The classes of folded bytes, as ranges of byte values.
constexpr ByteRange OneSlotBytes[] = {{0x41, 0x5A}, {0x24, 0x24}, {0x2D, 0x2D}, {0x2F, 0x2F}, {0x40, 0x40}};
constexpr ByteRange TwoSlotBytes[] = {{0x30, 0x39}, {0x2C, 0x2C}, {0x2E, 0x2E}, {0x3F, 0x3F}};

template <std::size_t N>
bool inRanges(int b, const ByteRange (&ranges)[N]) {
    for (auto r : ranges)
        if (b >= r.first && b <= r.last) return true;
    return false;
}

TEST(Alphabet, EveryByteValueFoldsAndClassifiesAsTheTableSays) {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        int folded = (b >= 0x61 && b <= 0x7A) ? b - 0x20 : b;
        CharClass expected = inRanges(folded, OneSlotBytes)   ? CharClass::OneSlot
                             : inRanges(folded, TwoSlotBytes) ? CharClass::TwoSlot
                                                              : CharClass::NotCounted;
        EXPECT_EQ(foldByte(byte), folded) << "byte " << b;
        EXPECT_EQ(classify(byte), expected) << "byte " << b;
    }
}

// Whitespace separates the words of a recording; it is never counted.
TEST(Alphabet, WhitespaceIsSpaceTabAndTheLineControls) {
    for (int b = 0; b < 256; ++b) {
        bool expected = b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r';
        EXPECT_EQ(isWhitespace(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
}

TEST(Alphabet, RequiredSetIsExactlyTheCountedCharactersOnceEach) {
    EXPECT_EQ(RequiredSet.size(), 43u);
    std::set<unsigned char> required(RequiredSet.begin(), RequiredSet.end());
    EXPECT_EQ(required.size(), RequiredSet.size()) << "a character is listed twice";
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        bool counted = foldByte(byte) == byte && classify(byte) != CharClass::NotCounted;
        EXPECT_EQ(required.count(byte) == 1, counted) << "byte " << b;
    }
    // The marks close the set in exam order, not in byte order.
    EXPECT_EQ(RequiredSet.substr(36), ".,/?-@$");
}

TEST(TallyTable, HoldsTheRequiredSetOnlyWhenEveryCharacterIsPresent) {
    TallyTable all;
    for (char c : RequiredSet) all.add(static_cast<unsigned char>(c));
    EXPECT_TRUE(all.holdsRequiredSet());

    for (char missing : RequiredSet) {
        TallyTable tallies;
        for (char c : RequiredSet)
            if (c != missing) tallies.add(static_cast<unsigned char>(c), 5);
        tallies.add('+');
        EXPECT_FALSE(tallies.holdsRequiredSet()) << "without " << missing;
        EXPECT_FALSE(tallies.isPresent(static_cast<unsigned char>(missing)));
    }

    all.clear();
    EXPECT_FALSE(all.holdsRequiredSet());
    EXPECT_EQ(all.count('A'), 0);
}

}  // namespace
}  // namespace plor
