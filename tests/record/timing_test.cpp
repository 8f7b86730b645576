// The timing of the recording, measured in its samples: every element
// boundary at its exact time from the start to within half a sample however
// long the text, `PARIS ` taking 60 / S seconds at any S and C, the
// Farnsworth gaps against their published values, and the silence at each
// end.
//
// The recordings here are hard-keyed (no rise), so each element is a block
// of full-strength tone: it starts on its sine's zero, the sample before the
// first one that is not silent. A tone of 751 Hz has no other zero sample
// within an element's length at these rates, so an element's last sample is
// never silent either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "record/recording.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

using test::ToneRun;

RecordSettings hardKeyed(Speed speed, int sampleRate) {
    RecordSettings settings;
    settings.speed = speed;
    settings.sampleRate = sampleRate;
    settings.toneHz = 751;
    settings.riseMs = 0;
    return settings;
}

std::vector<ToneRun> elementsOf(const std::vector<std::int16_t>& samples) {
    std::vector<ToneRun> runs = test::toneRuns(samples, 0, 2);
    for (ToneRun& run : runs) --run.begin;
    return runs;
}

// The exact times in seconds of the starts and ends of the elements of a
// text of capitals and single spaces, by the decoder's own code table.
std::vector<double> exactBoundaries(const std::string& text, Speed speed) {
    std::map<char, std::string> codeOf;
    for (const auto& [code, character] : test::characterOfCode()) codeOf[character] = code;
    const test::SendingTimes times = test::sendingTimes(speed);
    std::vector<double> boundaries;
    double units = 0;
    double gaps = 0;  // in seconds
    double pendingGap = 0;
    for (char c : text) {
        if (c == ' ') {
            if (!boundaries.empty()) pendingGap = times.wordGap;
            continue;
        }
        gaps += pendingGap;
        pendingGap = times.characterGap;
        const std::string& code = codeOf.at(c);
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i > 0) units += 1;
            boundaries.push_back(units * times.unit + gaps);
            units += code[i] == '-' ? 3 : 1;
            boundaries.push_back(units * times.unit + gaps);
        }
    }
    return boundaries;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct ParisCase {
    Speed speed;
    int sampleRate;
    int repeats;
};

class ParisTiming : public testing::TestWithParam<ParisCase> {};

TEST_P(ParisTiming, EveryBoundaryFallsOnItsExactTimeRounded) {
    const ParisCase row = GetParam();
    const std::string text = repeated("PARIS ", row.repeats);
    const std::string file = test::recordToMemory(text, hardKeyed(row.speed, row.sampleRate));
    const std::vector<std::int16_t> samples = test::samplesOf(file);
    const std::vector<ToneRun> elements = elementsOf(samples);
    const std::vector<double> exact = exactBoundaries(text, row.speed);
    ASSERT_EQ(2 * elements.size(), exact.size());

    // Half a second of silence, rounded (halves up), before the first element.
    const std::size_t silence = static_cast<std::size_t>(row.sampleRate + 1) / 2;
    EXPECT_EQ(elements.front().begin, silence);
    const double rate = row.sampleRate;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        ASSERT_LE(std::fabs(static_cast<double>(elements[i].begin - silence) - exact[2 * i] * rate), 0.5 + 1e-6);
        ASSERT_LE(std::fabs(static_cast<double>(elements[i].end - silence) - exact[2 * i + 1] * rate), 0.5 + 1e-6);
    }
    // The k-th PARIS starts 60 (k - 1) / S seconds after the first: PARIS
    // takes 60 / S seconds at every character speed. It has 10 elements.
    for (int k = 1; k <= row.repeats; ++k) {
        double expected = 60.0 * (k - 1) / row.speed.overall * rate;
        std::size_t begin = elements[static_cast<std::size_t>(14 * (k - 1))].begin - silence;
        ASSERT_LE(std::fabs(static_cast<double>(begin) - expected), 0.5) << "PARIS number " << k;
    }
    // The file ends a word gap or half a second after the last element,
    // whichever is longer, to within the rounding of the two ends.
    const double tail = std::max(0.5, test::sendingTimes(row.speed).wordGap) * rate;
    EXPECT_LE(std::fabs(static_cast<double>(samples.size() - elements.back().end) - tail), 1.0);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndRates, ParisTiming,
                         testing::Values(ParisCase{{13, 15}, 8000, 13 * 8 + 1}, ParisCase{{5, 15}, 22050, 11},
                                         ParisCase{{5, 18}, 11025, 11}, ParisCase{{20, 20}, 22050, 41},
                                         ParisCase{{5, 5}, 8000, 11}, ParisCase{{7, 13}, 44100, 15},
                                         ParisCase{{60, 60}, 96000, 121}, ParisCase{{1, 60}, 8001, 2},
                                         ParisCase{{59, 60}, 22051, 60}),
                         [](const testing::TestParamInfo<ParisCase>& param) {
                             const ParisCase& row = param.param;
                             return std::to_string(row.speed.overall) + "_" + std::to_string(row.speed.character) +
                                    "_at_" + std::to_string(row.sampleRate);
                         });

struct GapCase {
    Speed speed;
    double characterGap;  // seconds, as published to four decimals
    double wordGap;
};

// The gaps between the two E's of "EE" and of "E E", measured in a
// recording at 96 kHz, against the published Farnsworth values; a dot lasts
// 1.2 / C seconds whatever S is.
TEST(FarnsworthGaps, MatchThePublishedValues) {
    const GapCase cases[] = {
        {{5, 18}, 1.5684, 3.6596},      {{5, 15}, 1.5032, 3.5074},      {{13, 15}, 0.3372, 0.7867},
        {{20, 20}, 3 * 0.06, 7 * 0.06}, {{15, 15}, 3 * 0.08, 7 * 0.08},
    };
    const int rate = 96000;
    const double tolerance = 0.00005 * rate + 1;
    for (const GapCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.speed.overall) + "/" + std::to_string(row.speed.character));
        for (const char* text : {"EE", "E E"}) {
            std::vector<ToneRun> elements =
                elementsOf(test::samplesOf(test::recordToMemory(text, hardKeyed(row.speed, rate))));
            ASSERT_EQ(elements.size(), 2U);
            double gap = static_cast<double>(elements[1].begin - elements[0].end);
            EXPECT_NEAR(gap, (text[1] == ' ' ? row.wordGap : row.characterGap) * rate, tolerance) << text;
            double dot = static_cast<double>(elements[0].end - elements[0].begin);
            EXPECT_NEAR(dot, 1.2 / row.speed.character * rate, 1);
        }
    }
}

// The time the user is told: from the first element to the end of the last.
TEST(SendingTime, RunsFromTheFirstElementToTheEndOfTheLast) {
    const test::SendingTimes at13 = test::sendingTimes({13, 15});
    struct {
        const char* text;
        Speed speed;
        double minutes;
    } const cases[] = {
        {"", {13, 15}, 0},
        {"  \n", {13, 15}, 0},
        {"E", {15, 15}, 0.08 / 60},
        {"PARIS", {20, 20}, (3.0 - 7 * 0.06) / 60},
        {"PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS E",
         {13, 15},
         1.0 + at13.unit / 60},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_NEAR(sendingMinutes(test::sentTextOf(row.text), row.speed), row.minutes, 1e-12);
    }
}

// N letters E at 60 wpm, a word gap between each two: 8 N - 7 units of
// 20 ms.
std::string spacedEs(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i == 0 ? "E" : " E";
    return text;
}

// What the status line tells is the exact sending time rounded to two
// decimals, half up: 25 PARIS at 5 wpm last 5 minutes less the last word
// gap, 4.972 minutes, and 12.5 minutes' worth of ticks round up. A fraction
// of .995 or more carries into the whole minutes (1.00, never 0.:0): 373 Es
// last 59.54 s, 374 exactly 59.70 s (.995 of a minute), 375 59.86 s, and
// 749 Es 1.995 minutes.
TEST(SendingTime, ToldInExactHundredths) {
    struct {
        std::string text;
        Speed speed;
        const char* told;
    } const cases[] = {
        {"", {13, 15}, "0.00"},
        {[] {
             std::string paris;
             for (int i = 0; i < 25; ++i) paris += "PARIS ";
             return paris;
         }(),
         {5, 5},
         "4.97"},
        {"PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS E", {13, 15}, "1.00"},
        {spacedEs(373), {60, 60}, "0.99"},
        {spacedEs(374), {60, 60}, "1.00"},
        {spacedEs(375), {60, 60}, "1.00"},
        {spacedEs(749), {60, 60}, "2.00"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        RecordSettings settings;
        settings.speed = row.speed;
        EXPECT_EQ(sendingMinutesText(test::sentTextOf(row.text), settings).view(), row.told);
    }
}

}  // namespace
}  // namespace plor::record
