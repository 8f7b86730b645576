// Key timelines read into text: plor's own key timeline of a text at every
// kind of timing must read back as the text, prosigns in brackets; codes
// that are no character are repaired; the calls and gaps are told.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode/codes.hpp"
#include "decode/morse_reader.hpp"
#include "record/band_chain.hpp"
#include "record/key_timeline.hpp"
#include "support/stopwatch.hpp"

namespace plor::decode {
namespace {

// The timeline of `text` keyed at `settings`, in seconds.
std::vector<decode::KeySpan> timelineOf(const std::string& text, const record::RecordSettings& settings) {
    SentText sent;
    static_cast<void>(sent.add(text));
    record::BandKeying keying(sent, settings);
    record::KeySource& key = keying.key();
    const double perSecond = static_cast<double>(key.frame().perSecond);
    auto seconds = [&](record::Ticks ticks) { return static_cast<double>(ticks) / perSecond; };
    std::vector<decode::KeySpan> timeline;
    record::KeyDown element;
    record::Ticks last = 0;
    while (key.next(element)) {
        if (!timeline.empty()) timeline.push_back({seconds(last), seconds(element.start - last), false});
        timeline.push_back({seconds(element.start), seconds(element.end - element.start), true});
        last = element.end;
    }
    return timeline;
}

struct TimelineCase {
    std::string text;
    record::Speed speed;
    const char* fist;
    std::string decoded;
};

void PrintTo(const TimelineCase& c, std::ostream* os) {
    *os << c.text << " at " << c.speed.overall << "/" << c.speed.character;
}

class ReadTimeline : public testing::TestWithParam<TimelineCase> {};

TEST_P(ReadTimeline, GivesBackTheText) {
    const TimelineCase& c = GetParam();
    record::RecordSettings settings;
    settings.speed = c.speed;
    if (c.fist != nullptr) settings.band.fist = record::parseFist(c.fist);
    const decode::Decoding decoding = decode::readTimeline(timelineOf(c.text, settings), 0);
    ASSERT_TRUE(decoding.found);
    EXPECT_EQ(decode::decodedText(decoding), c.decoded);
}

const std::string Pangram = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 . , / ? - @ $";

INSTANTIATE_TEST_SUITE_P(
    Table, ReadTimeline,
    testing::Values(TimelineCase{Pangram, {20, 20}, nullptr, Pangram + "\n"},
                    TimelineCase{Pangram, {5, 15}, nullptr, Pangram + "\n"},
                    TimelineCase{Pangram, {1, 60}, nullptr, Pangram + "\n"},
                    TimelineCase{Pangram, {60, 60}, nullptr, Pangram + "\n"},
                    TimelineCase{Pangram, {18, 18}, "real", Pangram + "\n"},
                    TimelineCase{Pangram, {16, 16}, "dah=4.5,weight=60,char=5,word=12", Pangram + "\n"},
                    // Prosigns come back in brackets, known ones and letters
                    // run together alike; the gaps inside them are a unit.
                    TimelineCase{"CQ DE K1ABC <AR> <SK>", {20, 20}, nullptr, "CQ DE K1ABC <AR> <SK>\n"},
                    TimelineCase{"<BT> <KN> <HH>", {20, 20}, nullptr, "<BT> <KN> <HH>\n"},
                    // One word alone: its gaps are all between characters.
                    TimelineCase{"PARIS", {13, 13}, nullptr, "PARIS\n"},
                    // Only dits, only dahs: the gaps tell which they are.
                    TimelineCase{"EEE III SSS", {20, 20}, nullptr, "EEE III SSS\n"},
                    TimelineCase{"TTT MMM OOO", {20, 20}, nullptr, "TTT MMM OOO\n"}));

// The decoded text's lines: 72 columns at most, broken between words, a
// word longer than a line cut.
TEST(DecodedText, LinesOfSeventyTwoColumns) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += (i > 0 ? " " : "") + std::string("ABCDE");
    record::RecordSettings settings;
    const std::string decoded = decode::decodedText(decode::readTimeline(timelineOf(words, settings), 0));
    std::size_t start = 0;
    std::string joined;
    for (std::size_t end; (end = decoded.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = decoded.substr(start, end - start);
        EXPECT_LE(line.size(), 72U);
        EXPECT_NE(line.back(), ' ');
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, words);
    EXPECT_EQ(decoded.substr(0, 72), words.substr(0, 71) + "\n");
    const std::string longWord(100, 'E');
    const std::string cut = decode::decodedText(decode::readTimeline(timelineOf(longWord, settings), 0));
    EXPECT_EQ(cut, std::string(72, 'E') + "\n" + std::string(28, 'E') + "\n");
}

// The value the grading reads: a call and a kind for every element and
// gap, the characters pointing at their elements, the timing learnt.
TEST(DecodingValue, CallsGapsAndCharactersAreKept) {
    record::RecordSettings settings;
    settings.speed = record::Speed{10, 20};
    const decode::Decoding decoding = decode::readTimeline(timelineOf("AB C", settings), 0);
    ASSERT_EQ(decoding.elements.size(), 10U);  // .- -... -.-.
    ASSERT_EQ(decoding.gaps.size(), 9U);
    const decode::Call dit = decode::Call::Dit, dah = decode::Call::Dah;
    const std::vector<decode::Call> calls = {dit, dah, dah, dit, dit, dit, dah, dit, dah, dit};
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(decoding.elements[i].call, calls[i]) << i;
    EXPECT_EQ(decoding.gaps[1].kind, decode::GapKind::Character);
    EXPECT_EQ(decoding.gaps[5].kind, decode::GapKind::Word);
    EXPECT_EQ(decoding.gaps[0].kind, decode::GapKind::Element);
    ASSERT_EQ(decoding.characters.size(), 3U);
    EXPECT_EQ(decoding.characters[1].firstElement, 2U);
    EXPECT_EQ(decoding.characters[1].elementCount, 4U);
    EXPECT_TRUE(decoding.characters[2].wordBefore);
    EXPECT_NEAR(decoding.timing.characterWpm, 20, 0.01);
    // The overall speed is a stopwatch's: these few characters at 10/20
    // run faster than PARIS at 10 wpm.
    EXPECT_NEAR(decoding.timing.overallWpm, test::stopwatchWpmOf("AB C", settings), 0.01);
    EXPECT_GT(decoding.timing.overallWpm, 11);
    EXPECT_NEAR(decoding.timing.dahRatio, 3, 0.01);
    EXPECT_NEAR(decoding.timing.weight, 0.5, 0.01);
    EXPECT_NEAR(decoding.gaps[0].units, 1, 0.01);
    EXPECT_EQ(decoding.sentCharacters(), 3U);
}

// What a key's model took the spans for: a gap it ended a character with
// stays between two characters however short it is; a gap it took for one
// inside a character, and the calls, are read from the lengths; kinds that
// are not one a span are not used.
TEST(DecodingValue, AGapTheModelEndedACharacterWithStaysBetweenCharacters) {
    record::RecordSettings settings;  // 20 wpm: a unit of 60 ms
    // The kinds of a timeline as keyed, by the lengths of a machine's timing.
    const auto kindsOf = [](const std::vector<decode::KeySpan>& timeline) {
        std::vector<decode::SpanKind> kinds;
        for (const decode::KeySpan& span : timeline)
            kinds.push_back(span.down ? (span.length < 0.12 ? decode::SpanKind::Dit : decode::SpanKind::Dah)
                                      : (span.length < 0.12 ? decode::SpanKind::ElementGap : decode::SpanKind::EndGap));
        return kinds;
    };
    std::vector<decode::KeySpan> timeline = timelineOf("PARIS /U PARIS", settings);
    std::vector<decode::SpanKind> kinds = kindsOf(timeline);
    // The gap after / (PARIS's 14 marks, then its 5) cut to a unit, as a
    // hurried hand keys it.
    std::size_t slash = 0;
    for (std::size_t at = 0, marks = 0; at < timeline.size(); ++at)
        if (timeline[at].down && ++marks == 14 + 5) slash = at;
    ASSERT_FALSE(timeline[slash + 1].down);
    const double cut = timeline[slash + 1].length - 0.06;
    timeline[slash + 1].length = 0.06;
    for (std::size_t at = slash + 2; at < timeline.size(); ++at) timeline[at].start -= cut;
    const std::string alone = decode::decodedText(decode::readTimeline(timeline, 0));
    EXPECT_EQ(decode::decodedText(decode::readTimeline(timeline, 0, kinds)), "PARIS /U PARIS\n");
    EXPECT_NE(alone, "PARIS /U PARIS\n");  // -..-. ..- run together
    kinds.pop_back();
    EXPECT_EQ(decode::decodedText(decode::readTimeline(timeline, 0, kinds)), alone);

    // Every gap taken for one inside a character, every mark for a dit:
    // the lengths still read the text.
    const std::vector<decode::KeySpan> paris = timelineOf("PARIS PARIS", settings);
    std::vector<decode::SpanKind> wrong = kindsOf(paris);
    for (decode::SpanKind& kind : wrong)
        kind = kind == decode::SpanKind::EndGap ? decode::SpanKind::ElementGap : decode::SpanKind::Dit;
    EXPECT_EQ(decode::decodedText(decode::readTimeline(paris, 0, wrong)), "PARIS PARIS\n");
}

// A code that is no character: an element near the dit-dah boundary is
// called the other way when that makes one, and told as ambiguous; letters
// run together are read as a prosign.
TEST(DecodingValue, CodesThatAreNoCharacterAreRepaired) {
    const double u = 0.06;
    // Marks in units; a negative number is the gap of that many units
    // between two characters.
    auto keyed = [&](const std::vector<double>& marks) {
        std::vector<decode::KeySpan> timeline;
        double at = 0;
        for (double mark : marks) {
            if (mark < 0) {
                at += (-mark - 1) * u;
                continue;
            }
            timeline.push_back({at, mark * u, true});
            at += mark * u + u;
        }
        return timeline;
    };
    std::vector<double> marks;
    for (int i = 0; i < 20; ++i) marks.insert(marks.end(), {1, 3, -3, 3, 1, -3});  // A N
    // A '?' whose second dah came out at 1.6 units: "..-..." is no
    // character, and the short dah called a dah again makes one.
    marks.insert(marks.end(), {1, 1, 3, 1.6, 1, 1, -3});
    // Seven elements that are no character and none near the boundary.
    marks.insert(marks.end(), {3, 1, 3, 1, 3, 1, 3, -3});
    const decode::Decoding decoding = decode::readTimeline(keyed(marks), 0);
    ASSERT_EQ(decoding.characters.size(), 42U);
    const decode::Character& question = decoding.characters[40];
    EXPECT_EQ(question.text, "?");
    EXPECT_TRUE(question.repaired);
    EXPECT_EQ(decoding.elements[question.firstElement + 3].call, decode::Call::Ambiguous);
    EXPECT_EQ(decoding.elements[question.firstElement + 3].taken, decode::Call::Dah);
    const decode::Character& runTogether = decoding.characters[41];
    EXPECT_TRUE(runTogether.repaired);
    ASSERT_GE(runTogether.text.size(), 4U);
    EXPECT_EQ(runTogether.text.front(), '<');
    EXPECT_EQ(runTogether.text.back(), '>');
    EXPECT_EQ(decoding.characters[0].text, "A");
    EXPECT_FALSE(decoding.characters[0].repaired);
}

TEST(DecodingValue, NoMarksAreNothingFound) {
    EXPECT_FALSE(decode::readTimeline({}, 0).found);
    EXPECT_FALSE(decode::readTimeline({{0, 1.0, false}}, 0).found);
}

// A pause of minutes inside a sending (two sessions of a key log, a
// receiver between stations) is a word gap, and the word gaps either side
// of it stay word gaps: the pause must not be the one kind of gap parted
// from all the others.
TEST(DecodingValue, APauseOfMinutesKeepsTheWordGaps) {
    record::RecordSettings settings;
    const std::string before = "PARIS CQ DE W1AW", after = "TEST 73 DE W1AW";
    for (const double pauseSeconds : {30.0, 200.0, 3600.0}) {
        std::vector<decode::KeySpan> timeline = timelineOf(before, settings);
        const double resume = timeline.back().start + timeline.back().length + pauseSeconds;
        timeline.push_back({timeline.back().start + timeline.back().length, pauseSeconds, false});
        for (decode::KeySpan span : timelineOf(after, settings)) {
            span.start += resume;
            timeline.push_back(span);
        }
        EXPECT_EQ(decode::decodedText(decode::readTimeline(timeline, 0)), before + " " + after + "\n")
            << pauseSeconds << " s";
    }
}

// A line of exactly 72 columns, and a word of exactly 72 characters, stay
// whole on their lines; what follows begins the next.
TEST(DecodedText, ALineOfExactlySeventyTwoColumnsStaysWhole) {
    record::RecordSettings settings;
    std::string full = "ABCDEF";
    for (int i = 0; i < 11; ++i) full += " ABCDE";
    ASSERT_EQ(full.size(), 72U);
    const std::string longWord(72, 'E');
    const struct {
        std::string text, decoded;
    } cases[] = {{full + " X", full + "\nX\n"},
                 {longWord + " TT", longWord + "\nTT\n"},
                 {"TT " + longWord, "TT\n" + longWord + "\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(decode::decodedText(decode::readTimeline(timelineOf(c.text, settings), 0)), c.decoded) << c.text;
}

// The timeline of `text` keyed at a unit of 60 ms with the gaps between
// characters and between words taken in turn from `characterGaps` and
// `wordGaps` (in units), as a hand spreads them.
std::vector<decode::KeySpan> handKeyed(const std::string& text, const std::vector<double>& characterGaps,
                                       const std::vector<double>& wordGaps) {
    constexpr double Unit = 0.06;
    std::vector<decode::KeySpan> timeline;
    double at = 0;
    std::size_t characters = 0, words = 0;
    const auto gap = [&](double units) {
        if (timeline.empty()) return;
        timeline.push_back({at, units * Unit, false});
        at += units * Unit;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        if (i > 0)
            gap(text[i - 1] == ' ' ? wordGaps[words++ % wordGaps.size()]
                                   : characterGaps[characters++ % characterGaps.size()]);
        const auto& tree = decode::codeTree();
        const auto node =
            std::find_if(tree.begin(), tree.end(), [&](const decode::CodeNode& n) { return n.character == text[i]; });
        for (int e = 0; e < node->code.length; ++e) {
            if (e > 0) gap(1);
            const double units = (node->code.dahs >> e & 1U) != 0 ? 3 : 1;
            timeline.push_back({at, units * Unit, true});
            at += units * Unit;
        }
    }
    return timeline;
}

// A hand's uneven gaps between the characters of a word (3 to 5.5 units)
// stay inside the word, and its word gaps (7.5 to 9 units) part the words.
TEST(DecodingValue, AHandsUnevenCharacterGapsAreNotWordGaps) {
    const std::string text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73 DE W1AW";
    const std::vector<decode::KeySpan> timeline = handKeyed(text, {3.0, 4.5, 5.5, 3.5, 5.0, 4.0}, {7.5, 9.0, 8.0});
    EXPECT_EQ(decode::decodedText(decode::readTimeline(timeline, 0)), text + "\n");
}

}  // namespace
}  // namespace plor::decode
