// The keying stages on the key timeline itself, in exact ticks: the frame
// each tells before its first element is the one its elements come to (the
// WAV header is written from it, and the renderer would hide a difference by
// clipping), elements stay in order with room between them, word space moves
// each element by the word gaps before it, and a hand key keeps the first
// start and moves every length by a bounded share of a unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/band_conditions.hpp"
#include "record/band_keying.hpp"
#include "record/key_timeline.hpp"
#include "support/record_wave.hpp"
#include "support/stopwatch.hpp"

namespace plor::record {
namespace {

using test::sentTextOf;

std::vector<KeyDown> elementsOf(KeySource& key) {
    std::vector<KeyDown> elements;
    KeyDown element;
    while (key.next(element)) elements.push_back(element);
    return elements;
}

const char* const Texts[] = {"E", "PARIS PARIS", "CQ CQ DE K1XYZ <SK>", "A  B\nC 0123456789 .,?/-@$"};

TEST(WordSpaceStage, MovesEachElementByTheWordGapsBeforeIt) {
    for (const char* text : Texts) {
        for (int units : {1, 7, 50}) {
            SCOPED_TRACE(std::string(text) + ", " + std::to_string(units) + " units");
            const SentText sent = sentTextOf(text);
            KeyTimeline plain(sent, Speed{5, 18});
            const KeyFrame plainFrame = plain.frame();
            const std::vector<KeyDown> clean = elementsOf(plain);
            KeyTimeline timeline(sent, Speed{5, 18});
            WordSpace spaced(timeline, sent, units, timeline.unitTicks());
            const KeyFrame frame = spaced.frame();
            const std::vector<KeyDown> elements = elementsOf(spaced);
            ASSERT_EQ(elements.size(), clean.size());

            Ticks words = 0;
            for (std::size_t at = 0; at < sent.size(); ++at) words += sent.gapBefore(at) == Gap::Word ? 1 : 0;
            const Ticks extra = units * timeline.unitTicks();
            EXPECT_EQ(frame.sendingEnd, plainFrame.sendingEnd + words * extra);
            EXPECT_EQ(frame.end - frame.sendingEnd, plainFrame.end - plainFrame.sendingEnd);
            EXPECT_EQ(frame.leadIn, plainFrame.leadIn);
            EXPECT_EQ(elements.back().end, frame.sendingEnd);
            Ticks before = 0;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i > 0 && elements[i].character != elements[i - 1].character &&
                    sent.gapBefore(elements[i].character) == Gap::Word)
                    ++before;
                EXPECT_EQ(elements[i].start, clean[i].start + before * extra) << "element " << i;
                EXPECT_EQ(elements[i].end - elements[i].start, clean[i].end - clean[i].start);
                EXPECT_EQ(elements[i].character, clean[i].character);
            }
        }
    }
}

TEST(HandKeyStage, TellsTheEndItsElementsComeTo) {
    for (const char* text : Texts) {
        for (int percent : {1, 11, MaxJitterPercent}) {
            for (std::uint32_t seed : {1U, 2U}) {
                SCOPED_TRACE(std::string(text) + ", " + std::to_string(percent) + " %, seed " + std::to_string(seed));
                const SentText sent = sentTextOf(text);
                KeyTimeline plain(sent, Speed{20, 20});
                const KeyFrame plainFrame = plain.frame();
                const std::vector<KeyDown> clean = elementsOf(plain);
                KeyTimeline timeline(sent, Speed{20, 20});
                HandKey keyed(timeline, sent, percent, seed, timeline.unitTicks());
                const KeyFrame frame = keyed.frame();
                const std::vector<KeyDown> elements = elementsOf(keyed);
                ASSERT_EQ(elements.size(), clean.size());

                EXPECT_EQ(elements.back().end, frame.sendingEnd);
                EXPECT_EQ(frame.end - frame.sendingEnd, plainFrame.end - plainFrame.sendingEnd);
                EXPECT_EQ(elements.front().start, 0);
                // Every length within the bound of its own, so never less
                // than a fifth of a unit.
                const double unit = static_cast<double>(timeline.unitTicks());
                const double bound = BandRandom::GaussianBound * percent / 100.0 * unit + 1;
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    Ticks length = elements[i].end - elements[i].start;
                    EXPECT_LE(std::abs(static_cast<double>(length - (clean[i].end - clean[i].start))), bound);
                    EXPECT_GT(length, timeline.unitTicks() / 5);
                    EXPECT_EQ(elements[i].character, clean[i].character);
                    if (i == 0) continue;
                    Ticks gap = elements[i].start - elements[i - 1].end;
                    Ticks cleanGap = clean[i].start - clean[i - 1].end;
                    EXPECT_LE(std::abs(static_cast<double>(gap - cleanGap)), bound);
                    EXPECT_GT(gap, timeline.unitTicks() / 5);
                }
            }
        }
    }
}

TEST(HandKeyStage, IsTheSameForASeedAndOtherForAnother) {
    const SentText sent = sentTextOf("PARIS PARIS");
    auto keyedWith = [&sent](std::uint32_t seed) {
        KeyTimeline timeline(sent, Speed{20, 20});
        HandKey keyed(timeline, sent, 8, seed, timeline.unitTicks());
        std::vector<Ticks> ends;
        for (const KeyDown& element : elementsOf(keyed)) ends.push_back(element.end);
        return ends;
    };
    EXPECT_EQ(keyedWith(5), keyedWith(5));
    EXPECT_NE(keyedWith(5), keyedWith(6));
}

// A fist without jitter keys the model's proportions: a dit 2W units, a dah
// R + 2W - 1, the gap inside a character 2(1 - W), the gaps between
// characters and words C and D units less the weight's share, a
// character's last element L percent longer. This fist is slower than
// 20 wpm on a stopwatch, so its gaps between characters and words shrink
// alike, to no less than the standard ones, and every length then alike
// until the text's 23 standard units take 23 units at 20 wpm; its frame is
// the one its elements come to.
TEST(FistStage, KeysTheModelsProportionsAtTheSpeedAsked) {
    const SentText sent = sentTextOf("AN T");
    KeyTimeline timeline(sent, Speed{20, 20});
    const double u = static_cast<double>(timeline.unitTicks());
    Fist fist;
    fist.dahHundredths = 350;
    fist.weightPercent = 60;
    fist.characterGapHundredths = 400;
    fist.wordGapHundredths = 900;
    fist.lastPercent = 20;
    FistKey key(timeline, sent, fist, 20, 20, 1, timeline.unitTicks(), timeline.stepTicks());
    const KeyFrame frame = key.frame();
    const std::vector<KeyDown> elements = elementsOf(key);
    ASSERT_EQ(elements.size(), 5U);  // .- -. -
    auto length = [](const KeyDown& e) { return static_cast<double>(e.end - e.start); };
    auto gap = [&](std::size_t after) { return static_cast<double>(elements[after + 1].start - elements[after].end); };
    const double dit = length(elements[0]);  // 1.2 of the unit keyed
    const double unit = dit / 1.2;
    EXPECT_LT(unit, u);
    EXPECT_NEAR(length(elements[1]) / dit, 3.7 * 1.2 / 1.2, 0.002);  // A's last: a dah, 20 % longer
    EXPECT_NEAR(length(elements[2]) / dit, 3.7 / 1.2, 0.002);        // N's dah
    EXPECT_NEAR(gap(0) / dit, 0.8 / 1.2, 0.002);
    // The weight's share is taken from each gap before a character.
    const double characterGap = gap(1) + 0.2 * unit, wordGap = gap(3) + 0.2 * unit;
    EXPECT_NEAR(characterGap / wordGap, 4.0 / 9.0, 0.002);
    EXPECT_GE(wordGap / unit, 7 - 0.01);
    const double seconds =
        static_cast<double>(elements.back().end - elements.front().start) / static_cast<double>(frame.perSecond);
    EXPECT_NEAR(seconds, 23 * 1.2 / 20, 0.001);
    EXPECT_EQ(elements.back().end, frame.sendingEnd);
    EXPECT_GT(frame.end, frame.sendingEnd);
}

// A fist whose gaps are the standard ones and whose text runs fast on a
// stopwatch keys its gaps between characters longer and the rest as the
// model has it: only the gaps carry the fit, so the unit is the asked one.
TEST(FistStage, AFastFistStretchesOnlyItsGaps) {
    const SentText sent = sentTextOf("TT TTT T");
    KeyTimeline timeline(sent, Speed{20, 20});
    const double u = static_cast<double>(timeline.unitTicks());
    Fist fist;
    fist.dahHundredths = 250;
    FistKey key(timeline, sent, fist, 20, 20, 1, timeline.unitTicks(), timeline.stepTicks());
    const std::vector<KeyDown> elements = elementsOf(key);
    ASSERT_EQ(elements.size(), 6U);
    for (const KeyDown& element : elements) EXPECT_NEAR(static_cast<double>(element.end - element.start), 2.5 * u, 1);
    // Six dahs half a unit short: 3 units over the 3 character gaps and the
    // 2 word gaps, 3 x 3 + 2 x 7 = 23 units of them.
    const double characterGap = static_cast<double>(elements[1].start - elements[0].end);
    EXPECT_NEAR(characterGap / u, 3 * (1 + 3.0 / 23), 0.01);
}

struct StopwatchCase {
    const char* fist;  // --fist's value
    Speed speed;
    int jitterPercent;  // --jitter's, on top of the fist
};

void PrintTo(const StopwatchCase& c, std::ostream* os) { *os << c.fist << " at " << c.speed.overall; }

class FistOnAStopwatch : public testing::TestWithParam<StopwatchCase> {};

// Every fist, at any speed, Farnsworth's too, with a hand key's jitter on
// top: a stopwatch gives the recording the overall speed asked, as the
// recorder tells it, on the exam text and on groups of every character.
TEST_P(FistOnAStopwatch, TimesTheRecordingAtTheSpeedAsked) {
    const StopwatchCase& c = GetParam();
    for (const char* text : {"VVV CQ DE K1XYZ THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73 <SK>",
                             "0Q9Z. ,/?-@$ 5B8X 3Y7J 1W4K MHO 6P2V"}) {
        RecordSettings settings;
        settings.speed = c.speed;
        settings.band.fist = parseFist(c.fist);
        ASSERT_TRUE(settings.band.fist.has_value()) << c.fist;
        settings.band.jitterPercent = c.jitterPercent;
        const double told = c.speed.overall;
        EXPECT_NEAR(test::stopwatchWpmOf(text, settings), told, (c.jitterPercent > 0 ? 0.01 : 0.002) * told) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FistOnAStopwatch,
                         testing::Values(StopwatchCase{"paddle", {20, 20}, 0}, StopwatchCase{"average", {13, 13}, 0},
                                         StopwatchCase{"average", {13, 18}, 0}, StopwatchCase{"poor", {5, 15}, 0},
                                         StopwatchCase{"real", {18, 18}, 0},
                                         StopwatchCase{"dah=4.5,weight=45,jitter=5", {18, 18}, 0},
                                         StopwatchCase{"dah=2.2,char=2.2,word=5", {25, 25}, 0},
                                         StopwatchCase{"average", {13, 13}, 10}));

// With jitter, each length moves by a share of itself, the same on every
// run of a seed and otherwise on another; the frame stays the elements'.
TEST(FistStage, JitterIsSeededAndTheFrameHolds) {
    const SentText sent = sentTextOf("CQ CQ DE K1XYZ <SK> 0123456789");
    auto keyed = [&](std::uint32_t seed) {
        KeyTimeline timeline(sent, Speed{18, 18});
        FistKey key(timeline, sent, *parseFist("real"), 18, 18, seed, timeline.unitTicks(), timeline.stepTicks());
        const KeyFrame frame = key.frame();
        std::vector<KeyDown> elements = elementsOf(key);
        EXPECT_EQ(elements.back().end, frame.sendingEnd);
        for (std::size_t i = 1; i < elements.size(); ++i) EXPECT_GT(elements[i].start, elements[i - 1].end);
        return elements;
    };
    const std::vector<KeyDown> first = keyed(5), again = keyed(5), other = keyed(6);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].end, again[i].end);
    EXPECT_NE(first.back().end, other.back().end);
}

// A drift from 25 to 12 wpm: the last character's elements take about
// 25 / 12 times the first's.
TEST(FistStage, DriftSlowsTheSendingAlongTheText) {
    const SentText sent = sentTextOf("TTTTTTTTTTTTTTTTTTTT");
    KeyTimeline timeline(sent, Speed{25, 25});
    FistKey key(timeline, sent, Fist{}, 25, 12, 1, timeline.unitTicks(), timeline.stepTicks());
    const std::vector<KeyDown> elements = elementsOf(key);
    const double first = static_cast<double>(elements.front().end - elements.front().start);
    const double last = static_cast<double>(elements.back().end - elements.back().start);
    EXPECT_NEAR(last / first, 25.0 / 12.0, 0.01);
}

struct FistText {
    const char* text;
    bool valid;
};

class ParseFist : public testing::TestWithParam<FistText> {};

TEST_P(ParseFist, TakesNamesAndPairs) {
    EXPECT_EQ(parseFist(GetParam().text).has_value(), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseFist,
    testing::Values(FistText{"paddle", true}, FistText{"real", true}, FistText{"poor,jitter=5", true},
                    FistText{"dah=3.49,weight=50", true}, FistText{"dah=3.5", true}, FistText{"char=4.7,word=10", true},
                    FistText{"", false}, FistText{"sloppy", false}, FistText{"dah=3.499", false},
                    FistText{"dah=1.5", false}, FistText{"weight=80", false}, FistText{"jitter=26", false},
                    FistText{"char=8,word=7", false}, FistText{"dah=3,real", false}, FistText{"dah=", false},
                    FistText{"dah=3.", false}, FistText{"last=61", false}, FistText{"speed=3", false}));

}  // namespace
}  // namespace plor::record
