// The key timeline: where the sending ends in units and gap steps, the
// elements it hands out (in order, a prosign's letters run together), and
// the silence it puts before the first element and after the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record/key_timeline.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

using test::sentTextOf;

std::vector<KeyDown> elementsOf(KeyTimeline& timeline) {
    std::vector<KeyDown> elements;
    KeyDown element;
    while (timeline.next(element)) elements.push_back(element);
    return elements;
}

struct EndCase {
    const char* text;
    Ticks units;
    Ticks gapSteps;
};

// PARIS is 31 units of characters and four gaps of three steps between
// them; a word gap is seven steps, and nothing is counted after the last
// character. Inside a prosign the letters are one unit apart.
TEST(KeyTimeline, EndsTheSendingAfterItsUnitsAndGapSteps) {
    const EndCase cases[] = {
        {"E", 1, 0},
        {"T", 3, 0},
        {"EE", 2, 3},
        {"E E", 2, 7},
        {"PARIS", 31, 12},
        {"PARIS ", 31, 12},
        {"PARIS PARIS", 62, 31},
        {"0", 19, 0},
        {"$", 17, 0},
        {",", 19, 0},
        {"", 0, 0},
        {"<SK>", 15, 0},
        {"<sk> E", 16, 7},
        {"<AR><SK>", 28, 3},
        {"<S K>", 14, 7},
    };
    for (Speed speed : {Speed{13, 15}, Speed{20, 20}, Speed{5, 18}}) {
        for (const EndCase& row : cases) {
            SCOPED_TRACE(std::string("text \"") + row.text + "\" at " + std::to_string(speed.overall));
            const SentText sent = sentTextOf(row.text);
            KeyTimeline timeline(sent, speed);
            const Ticks end = row.units * timeline.unitTicks() + row.gapSteps * timeline.stepTicks();
            EXPECT_EQ(timeline.frame().sendingEnd, end);
            const std::vector<KeyDown> elements = elementsOf(timeline);
            if (elements.empty()) continue;
            EXPECT_EQ(elements.front().start, 0);
            EXPECT_EQ(elements.back().end, end);
        }
    }
}

// The ticks of a unit and a step against the seconds of the ARRL formula.
TEST(KeyTimeline, CountsTheUnitAndTheStepInExactTicks) {
    for (Speed speed : {Speed{5, 15}, Speed{13, 18}, Speed{20, 20}, Speed{1, 60}, Speed{60, 60}}) {
        SCOPED_TRACE(std::to_string(speed.overall) + "/" + std::to_string(speed.character));
        const SentText sent = sentTextOf("E");
        KeyTimeline timeline(sent, speed);
        const test::SendingTimes times = test::sendingTimes(speed);
        const auto perSecond = static_cast<double>(timeline.frame().perSecond);
        EXPECT_NEAR(static_cast<double>(timeline.unitTicks()) / perSecond, times.unit, 1e-12);
        EXPECT_NEAR(3 * static_cast<double>(timeline.stepTicks()) / perSecond, times.characterGap, 1e-12);
        EXPECT_EQ(timeline.frame().leadIn * 2, timeline.frame().perSecond);
    }
}

// Each element in order, after the end of the one before: a dot one unit, a
// dash three, one unit apart inside a character and a prosign, each with
// the index of its character.
TEST(KeyTimeline, HandsOutTheElementsInOrder) {
    const SentText sent = sentTextOf("A <AR> R");
    KeyTimeline timeline(sent, {20, 20});
    const Ticks u = timeline.unitTicks();
    const Ticks s = timeline.stepTicks();
    ASSERT_EQ(u, s);
    const std::vector<KeyDown> elements = elementsOf(timeline);
    // A, then the word gap, A and R as one character, the word gap, R.
    const std::vector<KeyDown> expected = {
        {0, u, 0},           {2 * u, 5 * u, 0},   {12 * u, 13 * u, 1},
        {14 * u, 17 * u, 1}, {18 * u, 19 * u, 2},  // R follows A's last dash by one unit: one character
        {20 * u, 23 * u, 2}, {24 * u, 25 * u, 2}, {32 * u, 33 * u, 3},
        {34 * u, 37 * u, 3}, {38 * u, 39 * u, 3},
    };
    ASSERT_EQ(elements.size(), expected.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        EXPECT_EQ(elements[i].start, expected[i].start);
        EXPECT_EQ(elements[i].end, expected[i].end);
        EXPECT_EQ(elements[i].character, expected[i].character);
    }
    KeyDown after;
    EXPECT_FALSE(timeline.next(after));
}

struct SilenceCase {
    Speed speed;
    double tailSeconds;  // after the last element, from the published word gaps
};

// Half a second before the first element; after the last, a word gap or half
// a second, whichever is longer, so that a decoder ends the last character.
TEST(KeyTimeline, LeavesSilenceBeforeAndAfterTheSending) {
    const SilenceCase cases[] = {
        {{20, 20}, 0.5},  // the word gap is 0.42 s
        {{60, 60}, 0.5}, {{13, 13}, 0.6462}, {{13, 15}, 0.7867}, {{5, 15}, 3.5074}, {{5, 18}, 3.6596},
    };
    for (const SilenceCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.speed.overall) + "/" + std::to_string(row.speed.character));
        const SentText sent = sentTextOf("CQ");
        KeyTimeline timeline(sent, row.speed);
        const KeyFrame frame = timeline.frame();
        const auto perSecond = static_cast<double>(frame.perSecond);
        EXPECT_DOUBLE_EQ(static_cast<double>(frame.leadIn) / perSecond, 0.5);
        EXPECT_NEAR(static_cast<double>(frame.end - frame.sendingEnd) / perSecond, row.tailSeconds, 0.00005);
    }
    // Nothing to send: one second of silence in all.
    const SentText empty = sentTextOf(" (#) ");
    KeyTimeline timeline(empty, {13, 15});
    EXPECT_EQ(timeline.frame().sendingEnd, 0);
    EXPECT_EQ(timeline.frame().leadIn + timeline.frame().end, timeline.frame().perSecond);
    KeyDown none;
    EXPECT_FALSE(timeline.next(none));
}

}  // namespace
}  // namespace plor::record
