// The reduction of a text to its sent characters: the listing's idea of a
// counted character, whatever the blocks, and the cap on a text's length.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/sent_text.hpp"
#include "support/reference_listing.hpp"

namespace plor {
namespace {

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The listing's characters without their fillers.
std::string listedCharacters(const std::string& text) {
    std::string listed = test::referenceListing(text).text;
    listed = listed.substr(listed.find('\n', listed.find("....5")) + 1);
    std::string characters;
    for (std::size_t at = 0; at < listed.size(); ++at) {
        if (listed[at] == '\n')
            at += 6;  // the next row's prefix
        else if (listed[at] != '_' && at >= 6)
            characters += listed[at];
    }
    return characters;
}

TEST(SentText, KeepsWhatTheListingCountsWhateverTheBlocks) {
    std::mt19937 random(1);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += static_cast<char>(random() & 0xFF);
    text += "Now is the time, 73. K1XYZ $@-/?";
    const test::ReferenceListing listing = test::referenceListing(text);
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size()}) {
        SentText sent;
        for (std::size_t at = 0; at < text.size(); at += block)
            EXPECT_TRUE(sent.add(bytesOf(text) + at, std::min(block, text.size() - at)));
        EXPECT_EQ(sent.characters(), listedCharacters(text)) << "blocks of " << block;
        EXPECT_EQ(sent.slots(), listing.slots) << "blocks of " << block;
        EXPECT_FALSE(sent.tooLong());
    }
}

TEST(SentText, FoldsAndDropsAsTheListingDoes) {
    SentText sent;
    const std::string text = "cq de k1xyz,\r\n73?\t_#";
    EXPECT_TRUE(sent.add(bytesOf(text), text.size()));
    EXPECT_EQ(sent.characters(), "CQDEK1XYZ,73?");
    EXPECT_EQ(sent.slots(), 8 + 2 * 5);
}

class SentTextCap : public testing::Test {
protected:
    // Adds `count` counted characters, each after an uncounted one, in blocks
    // of 997 of them, and returns the last add's answer.
    bool addCharacters(SentText& sent, std::size_t count) {
        std::string pairs;
        for (int i = 0; i < 997; ++i) pairs += " e";
        bool within = true;
        std::size_t left = count;
        while (left > 0) {
            const std::size_t now = std::min<std::size_t>(left, 997);
            within = sent.add(bytesOf(pairs), 2 * now);
            left -= now;
        }
        return within;
    }
};

TEST_F(SentTextCap, TakesExactlyTheMostCharacters) {
    SentText sent;
    EXPECT_TRUE(addCharacters(sent, SentText::MaxCharacters));
    EXPECT_FALSE(sent.tooLong());
    EXPECT_EQ(sent.characters().size(), SentText::MaxCharacters);
    EXPECT_EQ(sent.most(), SentText::MaxCharacters);
    // Bytes that are not sent never make it too long.
    const std::string spaces = "  \r\n_#";
    EXPECT_TRUE(sent.add(bytesOf(spaces), spaces.size()));
    EXPECT_FALSE(sent.tooLong());
}

TEST_F(SentTextCap, RefusesOneMoreAndStopsStoring) {
    SentText sent;
    EXPECT_FALSE(addCharacters(sent, SentText::MaxCharacters + 1));
    EXPECT_TRUE(sent.tooLong());
    EXPECT_EQ(sent.characters().size(), SentText::MaxCharacters);
    EXPECT_FALSE(addCharacters(sent, 5000));
    EXPECT_EQ(sent.characters().size(), SentText::MaxCharacters);
    EXPECT_EQ(sent.slots(), SlotCount{SentText::MaxCharacters});
}

TEST_F(SentTextCap, AJobMaySetACapOfItsOwn) {
    SentText sent(3000);
    EXPECT_TRUE(addCharacters(sent, 3000));
    EXPECT_FALSE(sent.tooLong());
    EXPECT_FALSE(addCharacters(sent, 1));
    EXPECT_TRUE(sent.tooLong());
    EXPECT_EQ(sent.size(), 3000U);
}

// The gaps written out: ' ' a word gap, '+' the gap inside a prosign, no mark
// for the gap between characters.
std::string gapsOf(const SentText& sent) {
    std::string shown;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        if (sent.gapBefore(at) == Gap::Word) shown += ' ';
        if (sent.gapBefore(at) == Gap::Joined) shown += '+';
        shown += sent.characters()[at];
    }
    return shown;
}

struct GapCase {
    const char* text;
    const char* keyed;  // as gapsOf shows it
};

class SentTextGaps : public testing::TestWithParam<GapCase> {};

TEST_P(SentTextGaps, AreWhatTheTextKeys) {
    const std::string text = GetParam().text;
    // One block, and a byte a block: a prosign or a run of whitespace may be
    // cut anywhere.
    for (std::size_t block : {text.size(), std::size_t{1}}) {
        SentText sent;
        for (std::size_t at = 0; at < text.size(); at += block)
            EXPECT_TRUE(sent.add(bytesOf(text) + at, std::min(block, text.size() - at)));
        EXPECT_EQ(gapsOf(sent), GetParam().keyed) << "blocks of " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SentTextGaps,
                         testing::Values(GapCase{"  cq  de\r\n\tk1xyz  ", "CQ DE K1XYZ"},
                                         GapCase{"JO(ANN) 5=NN", "JOANN 5NN"},
                                         GapCase{"CQ DE K7XYZ = NAME JOE <SK>", "CQ DE K7XYZ NAME JOE S+K"},
                                         GapCase{"<ar><sk>", "A+RS+K"}, GapCase{"QRZ<KN>?", "QRZK+N?"},
                                         GapCase{"<BK> <CL>", "B+K C+L"},
                                         GapCase{"<ABCDEFG> <ABCDEFGH>", "A+B+C+D+E+F+G ABCDEFGH"},
                                         GapCase{"<A> <S K> <K1> <SK", "A S K K1 SK"}, GapCase{"<<SK>> <>", "S+K"},
                                         GapCase{"73 <SK", "73 SK"}));

// Each prosign read is counted, its brackets being the two bytes of it that
// are not sent; brackets around anything else make no prosign.
TEST(SentText, CountsTheProsignsRead) {
    const struct {
        const char* text;
        std::size_t prosigns;
    } cases[] = {{"CQ DE K1XYZ", 0},
                 {"<SK>", 1},
                 {"<AR><kn> <<BT>>", 3},
                 {"<S K> <K1> <E> <SK", 0},
                 {"<ABCDEFG> <ABCDEFGH>", 1}};
    for (const auto& row : cases) {
        SentText sent;
        EXPECT_TRUE(sent.add(row.text));
        EXPECT_EQ(sent.prosigns(), row.prosigns) << row.text;
    }
}

}  // namespace
}  // namespace plor
