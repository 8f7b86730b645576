// Key logs: the two forms read into the same timeline, and the fixture of
// a hand-keyed sending decoded; lines that are no events are told by
// number; what a key log looks like, against audio.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "decode/decode_input.hpp"

namespace plor::decode {
namespace {

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<unsigned char> fixture(const std::string& name) {
    std::ifstream in(std::string(PLOR_SOURCE_DIR) + "/tests/data/decode/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture: "CQ TEST DE W1AW <SK>" from a straight key, its times by
// hand with a heavier dah and uneven spacing, as down/up events.
TEST(KeyLog, TheFixtureDecodes) {
    const decode::DecodeInput input = decode::readDecodeInput(fixture("cq-test.keylog"));
    ASSERT_EQ(input.problem, decode::InputProblem::None);
    ASSERT_TRUE(input.keyLog);
    const decode::Decoding decoding = decode::decodeInput(input, std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_EQ(decode::decodedText(decoding), "CQ TEST DE W1AW <SK>\n");
    EXPECT_NEAR(decoding.timing.characterWpm, 15, 1.5);
}

TEST(KeyLog, BothFormsGiveOneTimeline) {
    const std::string events = "# two elements by events\n"
                               "down 1000\nup 1080\ndown 1160\nup 1400\n";
    const std::string lengths = "SPACE,1000\nMARK,80\nSPACE,80\nmark,240\n";
    const decode::DecodeInput a = decode::readKeyLog(bytesOf(events));
    const decode::DecodeInput b = decode::readKeyLog(bytesOf(lengths));
    ASSERT_EQ(a.problem, decode::InputProblem::None);
    ASSERT_EQ(b.problem, decode::InputProblem::None);
    std::vector<decode::KeySpan> marksA, marksB;
    for (const auto& span : a.timeline) if (span.down) marksA.push_back(span);
    for (const auto& span : b.timeline) if (span.down) marksB.push_back(span);
    ASSERT_EQ(marksA.size(), 2U);
    ASSERT_EQ(marksB.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(marksA[i].start, marksB[i].start, 1e-9);
        EXPECT_NEAR(marksA[i].length, marksB[i].length, 1e-9);
    }
    EXPECT_NEAR(marksA[1].length, 0.24, 1e-9);
}

struct BadLogCase {
    std::string log;
    std::size_t line;
};

class KeyLogErrors : public testing::TestWithParam<BadLogCase> {};

TEST_P(KeyLogErrors, TellTheFirstLineThatIsNoEvent) {
    const decode::DecodeInput input = decode::readKeyLog(bytesOf(GetParam().log));
    EXPECT_EQ(input.problem, decode::InputProblem::BadKeyLog);
    EXPECT_EQ(input.badLine, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyLogErrors,
                         testing::Values(BadLogCase{"down 10\nup 20\nsideways 30\n", 3},
                                         BadLogCase{"down 10\n\n# fine\nup -20\n", 4},
                                         BadLogCase{"down 10\nup\n", 2},
                                         BadLogCase{"down 100\nup 50\n", 2},   // back in time
                                         BadLogCase{"MARK 10\n", 1},           // the word of a length, no comma
                                         BadLogCase{"down,10\n", 1},           // a comma with an event
                                         BadLogCase{"MARK,1.2.3\n", 1},
                                         BadLogCase{"MARK,10\r\nSPACE,x\r\n", 2}));

TEST(KeyLog, IsToldFromAudio) {
    EXPECT_TRUE(decode::looksLikeKeyLog(bytesOf("\n# a log\n  DOWN 0\n")));
    EXPECT_TRUE(decode::looksLikeKeyLog(bytesOf("MARK,60\r\n")));
    EXPECT_FALSE(decode::looksLikeKeyLog(bytesOf("RIFF\x10\0\0\0WAVE")));
    EXPECT_FALSE(decode::looksLikeKeyLog(bytesOf("")));
    EXPECT_FALSE(decode::looksLikeKeyLog(bytesOf("NOW IS THE TIME\n")));
}

}  // namespace
}  // namespace plor::decode
