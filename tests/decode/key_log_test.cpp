// Key logs: the two forms read into the same timeline, and the fixture of
// a hand-keyed sending decoded; each refused line told by number and why,
// as a table; opening comments and a byte-order mark read; and what a key
// log looks like, against audio and text.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "decode/decode_input.hpp"

namespace plor::decode {
namespace {

// The copy goes by the string's own length and not up to a NUL, so the RIFF and FORM heads below
// keep the zero bytes in their middle.
std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Binary mode hands over line endings as they are on disk. A file that cannot be opened gives an
// empty vector and no error here, so a wrong path shows up only in the caller's assertions.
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
    // A unit is 1200/wpm milliseconds, so 13.5 to 16.5 wpm lets the learnt unit lie between about
    // 73 and 89 ms around the nominal 80, room for uneven keying.
    EXPECT_NEAR(decoding.timing.characterWpm, 15, 1.5);
}

TEST(KeyLog, BothFormsGiveOneTimeline) {
    const std::string events =
        "# two elements by events\n"
        "down 1000\nup 1080\ndown 1160\nup 1400\n";
    // Events carry absolute times, lengths only durations, so the leading SPACE,1000 is what puts
    // the first mark at one second here too. The running sum then gives 1000+80+80 = 1160, the
    // second down above. The lower-case mark checks that case does not matter.
    const std::string lengths = "SPACE,1000\nMARK,80\nSPACE,80\nmark,240\n";
    const decode::DecodeInput a = decode::readKeyLog(bytesOf(events));
    const decode::DecodeInput b = decode::readKeyLog(bytesOf(lengths));
    ASSERT_EQ(a.problem, decode::InputProblem::None);
    ASSERT_EQ(b.problem, decode::InputProblem::None);
    // Only the marks are compared, so the test does not depend on how either form represents the
    // silence before the first one.
    std::vector<decode::KeySpan> marksA, marksB;
    for (const auto& span : a.timeline)
        if (span.down) marksA.push_back(span);
    for (const auto& span : b.timeline)
        if (span.down) marksB.push_back(span);
    ASSERT_EQ(marksA.size(), 2U);
    ASSERT_EQ(marksB.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(marksA[i].start, marksB[i].start, 1e-9);
        EXPECT_NEAR(marksA[i].length, marksB[i].length, 1e-9);
    }
    // Agreement alone would still pass if both forms had the same wrong scale; 1400-1160 = 240 ms
    // must come out as 0.24 s.
    EXPECT_NEAR(marksA[1].length, 0.24, 1e-9);
}

struct BadLogCase {
    const char* name;
    std::string log;
    std::size_t line;
    decode::KeyLogFault fault;
};

void PrintTo(const BadLogCase& c, std::ostream* os) { *os << c.name; }

class KeyLogErrors : public testing::TestWithParam<BadLogCase> {};

TEST_P(KeyLogErrors, TellTheLineAndWhy) {
    // Read directly and not through readDecodeInput, so a case tests the parser alone, whatever
    // sniffInput makes of its first line.
    const decode::DecodeInput input = decode::readKeyLog(bytesOf(GetParam().log));
    EXPECT_EQ(input.problem, decode::InputProblem::BadKeyLog);
    EXPECT_EQ(input.badLine, GetParam().line);
    EXPECT_EQ(input.keyLogFault, GetParam().fault);
}

using decode::KeyLogFault;

// In the last row each length passes alone and only the sum, 16000000000 ms, is refused, so the
// limit must hold for the running time as well. The thousand digits are beyond a double's range,
// yet must count as too late and not as no number.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyLogErrors,
    testing::Values(BadLogCase{"no event", "down 10\nup 20\nsideways 30\n", 3, KeyLogFault::NoEvent},
                    BadLogCase{"a negative time", "down 10\n\n# fine\nup -20\n", 4, KeyLogFault::NoEvent},
                    BadLogCase{"no time", "down 10\nup\n", 2, KeyLogFault::NoEvent},
                    BadLogCase{"a length's word without its comma", "MARK 10\n", 1, KeyLogFault::NoEvent},
                    BadLogCase{"an event with a comma", "down,10\n", 1, KeyLogFault::NoEvent},
                    BadLogCase{"two points", "MARK,1.2.3\n", 1, KeyLogFault::NoEvent},
                    BadLogCase{"no number", "MARK,10\r\nSPACE,x\r\n", 2, KeyLogFault::NoEvent},
                    BadLogCase{"back in time", "down 100\nup 150\ndown 140\n", 3, KeyLogFault::OutOfOrder},
                    BadLogCase{"a down without its up", "down 0\nup 60\ndown 120\ndown 300\nup 360\n", 3,
                               KeyLogFault::DownWithoutUp},
                    BadLogCase{"the last down without its up", "down 0\nup 60\ndown 120\n# end\n", 3,
                               KeyLogFault::DownWithoutUp},
                    BadLogCase{"an up twice", "down 0\nup 60\nup 120\n", 3, KeyLogFault::UpWithoutDown},
                    BadLogCase{"events among lengths", "MARK,60\nSPACE,60\ndown 200\n", 3, KeyLogFault::MixedForms},
                    BadLogCase{"lengths among events", "down 0\nup 60\nSPACE,60\n", 3, KeyLogFault::MixedForms},
                    BadLogCase{"a time of years", "down 0\nup 99999999999999\n", 2, KeyLogFault::TooLate},
                    BadLogCase{"a time of a thousand digits", "down 0\nup " + std::string(1000, '9') + "\n", 2,
                               KeyLogFault::TooLate},
                    BadLogCase{"lengths that add up past the most", "MARK,8000000000\nSPACE,8000000000\n", 2,
                               KeyLogFault::TooLate}));

// A log that opens with comments, or with a UTF-8 byte-order mark (as a
// Windows editor saves it), is told for one and read.
TEST(KeyLog, OpeningCommentsAndAByteOrderMarkAreRead) {
    // The second literal is split after the byte-order mark because a hex escape takes every hex
    // digit that follows: the d of "down" would join \xBF. The # in the third ends the escape by
    // itself.
    for (const std::string& log : {std::string("# keyed by hand\n# second comment\n\n  DOWN 0\nup 60\n"),
                                   std::string("\xEF\xBB\xBF"
                                               "down 0\r\nup 60\r\n"),
                                   std::string("\xEF\xBB\xBF# comment\nMARK,60\n")}) {
        const std::vector<unsigned char> bytes = bytesOf(log);
        EXPECT_EQ(decode::sniffInput(bytes), decode::InputKind::KeyLog) << log;
        const decode::DecodeInput input = decode::readDecodeInput(bytes);
        EXPECT_EQ(input.problem, decode::InputProblem::None) << log;
        EXPECT_TRUE(input.keyLog);
        ASSERT_FALSE(input.timeline.empty()) << log;
        // Each log ends with its only mark, so the last span is that mark of 60 ms.
        EXPECT_NEAR(input.timeline.back().length, 0.06, 1e-9);
    }
}

TEST(KeyLog, IsToldFromAudioAndText) {
    using decode::InputKind;
    // Heads with zero bytes need the explicit length 12, or the string would stop at the first NUL
    // and lose WAVE or AIFF. The last row shows that a comment and an event's word are not enough
    // without a time after it.
    const struct {
        std::string head;
        InputKind kind;
    } cases[] = {
        {"\n# a log\n  DOWN 0\n", InputKind::KeyLog},
        {"MARK,60\r\n", InputKind::KeyLog},
        {std::string("RIFF\x10\0\0\0WAVE", 12), InputKind::Audio},
        {std::string("FORM\0\0\0\0AIFF", 12), InputKind::Audio},
        {"caff", InputKind::Audio},
        {"fLaC", InputKind::Audio},
        {"OggS", InputKind::Audio},
        {"ID3\x04", InputKind::Audio},
        {"\xFF\xFB\x90", InputKind::Audio},
        {"", InputKind::Text},
        {"NOW IS THE TIME\n", InputKind::Text},
        {"# a comment, then text\nDOWN THE ROAD\n", InputKind::Text},
    };
    for (const auto& c : cases) EXPECT_EQ(decode::sniffInput(bytesOf(c.head)), c.kind) << c.head;
}

}  // namespace
}  // namespace plor::decode
