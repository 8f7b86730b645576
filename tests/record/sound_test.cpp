// The sound: the sine the tone is made from, the tone's frequency and
// amplitude, the rise and fall inside each element, and the keying's energy
// far from the tone, which the default rise must keep 60 dB down and hard
// keying does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/keyed_tone.hpp"
#include "record/recording.hpp"
#include "support/record_decoder.hpp"
#include "support/record_frequency.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

TEST(QuarterSine, MatchesTheLibrarySineOverAQuarterTurn) {
    const double halfPi = std::acos(-1.0) / 2;
    for (int i = 0; i <= 100000; ++i) {
        double x = i / 100000.0;
        ASSERT_NEAR(quarterSine(x), std::sin(halfPi * x), 1e-11) << "at " << x;
    }
    EXPECT_EQ(quarterSine(0), 0.0);
}

// The tone's frequency from the zero crossings of the steady middle of a
// single 3.6 s dash (T at 1 wpm), each crossing placed between its two
// samples by linear interpolation.
double measuredFrequency(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<test::ToneRun> runs = test::toneRuns(samples, 2048, static_cast<std::size_t>(rate / 200));
    EXPECT_EQ(runs.size(), 1U);
    std::size_t margin = static_cast<std::size_t>(rate / 20);  // well past the rise and before the fall
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t n = runs[0].begin + margin; n + 1 < runs[0].end - margin; ++n) {
        double a = samples[n];
        double b = samples[n + 1];
        if ((a < 0) == (b < 0)) continue;
        double at = static_cast<double>(n) + a / (a - b);
        if (first < 0) first = at;
        last = at;
        ++crossings;
    }
    return (crossings - 1) / (2 * (last - first) / rate);
}

TEST(Tone, HasTheFrequencyAndTheAmplitudeAsked) {
    for (int rate : {8000, 22050, 44100, 96000}) {
        for (int tone : {200, 750, 1234, 3000}) {
            SCOPED_TRACE("tone " + std::to_string(tone) + " Hz at " + std::to_string(rate));
            RecordSettings settings;
            settings.speed = {1, 1};
            settings.sampleRate = rate;
            settings.toneHz = tone;
            const std::vector<std::int16_t> samples = test::samplesOf(test::recordToMemory("T", settings));
            EXPECT_NEAR(measuredFrequency(samples, rate), tone, 1.0);
            // Half of full scale: the peaks reach 16384, never more.
            auto [low, high] = std::minmax_element(samples.begin(), samples.end());
            EXPECT_GE(*high, 16384 * 0.999);
            EXPECT_LE(*high, 16384);
            EXPECT_GE(*low, -16384);
        }
    }
}

// The loudest sample in each millisecond of an element.
std::vector<int> peaksPerMillisecond(const std::vector<std::int16_t>& element, int rate) {
    std::vector<int> peaks;
    std::size_t step = static_cast<std::size_t>(rate / 1000);
    for (std::size_t at = 0; at + step <= element.size(); at += step) {
        int peak = 0;
        for (std::size_t n = at; n < at + step; ++n) peak = std::max(peak, std::abs(int{element[n]}));
        peaks.push_back(peak);
    }
    return peaks;
}

// Rendered directly, an element shows its rise and fall: near silence in
// its first and last millisecond, still well short of full strength halfway
// through the rise, full strength from the end of the rise to the start of
// the fall. A rise longer than half the element is shortened to half of it,
// so a short element still reaches full strength in its middle. With hard
// keying the element is at full strength from its first millisecond.
TEST(Tone, RisesAndFallsInsideEachElement) {
    const int rate = 48000;
    const int fullScale = KeyedTone::Amplitude;
    struct {
        int riseMs;
        int lengthMs;
    } const cases[] = {{5, 60}, {20, 60}, {20, 20}, {12, 10}, {0, 60}};
    for (const auto& row : cases) {
        SCOPED_TRACE("rise " + std::to_string(row.riseMs) + " ms in " + std::to_string(row.lengthMs) + " ms");
        const KeyedTone tone(1000, rate, row.riseMs);
        const std::size_t length = static_cast<std::size_t>(row.lengthMs * rate / 1000);
        std::vector<std::int16_t> element(length);
        tone.render(length, element.data());
        EXPECT_EQ(element.front(), 0);  // every element starts on the sine's zero

        const std::vector<int> peaks = peaksPerMillisecond(element, rate);
        if (row.riseMs == 0) {
            EXPECT_GE(peaks.front(), 0.99 * fullScale);
            EXPECT_GE(peaks.back(), 0.99 * fullScale);
            continue;
        }
        const auto rise = static_cast<std::size_t>(std::min(row.riseMs, row.lengthMs / 2));
        EXPECT_LT(peaks.front(), 0.1 * fullScale);
        EXPECT_LT(peaks.back(), 0.1 * fullScale);
        EXPECT_GE(*std::max_element(peaks.begin(), peaks.end()), 0.97 * fullScale);
        if (rise >= 2) {
            EXPECT_LT(peaks[rise / 2], 0.7 * fullScale);
            EXPECT_LT(peaks[peaks.size() - 1 - rise / 2], 0.7 * fullScale);
        }
        for (std::size_t ms = rise; ms + rise < peaks.size(); ++ms)
            EXPECT_GE(peaks[ms], 0.99 * fullScale) << "millisecond " << ms;
    }
}

struct ClickCase {
    Speed speed;
    int riseMs;
    int sampleRate;
    bool withinBound;
};

// The energy more than 500 Hz from the tone, over a whole recording:
// at least 60 dB down with the default rise, up to the highest speed, where
// the margin is smallest (60.2 dB); a shorter rise fails the bound, and hard
// keying leaves the clicks only about 30 dB down.
class KeyingClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(KeyingClicks, StayFarBelowTheToneWithTheRise) {
    const ClickCase row = GetParam();
    RecordSettings settings;
    settings.speed = row.speed;
    settings.riseMs = row.riseMs;
    settings.sampleRate = row.sampleRate;
    const std::vector<std::int16_t> samples =
        test::samplesOf(test::recordToMemory("VVV CQ DE K1XYZ 5NN TU 73", settings));
    const double far = test::energyFarFromToneDb(samples, row.sampleRate, settings.toneHz, 500);
    if (row.withinBound) {
        EXPECT_LE(far, -60);
    } else {
        EXPECT_GT(far, -60);
    }
    if (row.riseMs == 0) {
        EXPECT_GT(far, -40);
    }
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndRises, KeyingClicks,
                         testing::Values(ClickCase{{20, 20}, DefaultRiseMs, 22050, true},
                                         ClickCase{{13, 15}, DefaultRiseMs, 22050, true},
                                         ClickCase{{5, 18}, DefaultRiseMs, 8000, true},
                                         ClickCase{{40, 40}, DefaultRiseMs, 22050, true},
                                         ClickCase{{60, 60}, DefaultRiseMs, 22050, true},
                                         ClickCase{{20, 20}, 10, 44100, true}, ClickCase{{20, 20}, 3, 22050, false},
                                         ClickCase{{20, 20}, 0, 22050, false}, ClickCase{{13, 15}, 0, 22050, false}),
                         [](const testing::TestParamInfo<ClickCase>& param) {
                             const ClickCase& row = param.param;
                             return std::to_string(row.speed.overall) + "_" + std::to_string(row.speed.character) +
                                    "_rise_" + std::to_string(row.riseMs) + "_at_" + std::to_string(row.sampleRate);
                         });

}  // namespace
}  // namespace plor::record
