// Fists by signal-to-noise ratio: texts keyed by plor's own hand key (so
// the truth is the text itself), rendered with noise, decoded from the
// samples. Each row allows the character errors its sending and noise
// should leave, and on clean rows the speed and dah ratio learnt must be
// the ones keyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"
#include "support/decode_support.hpp"
#include "support/stopwatch.hpp"

namespace plor::decode {
namespace {

using namespace test;

struct FistCase {
    const char* name;
    record::Speed speed;
    const char* fist;  // --fist's value; null for the machine's timing
    int driftWpm;
    std::optional<int> noiseDb;
    std::size_t mostErrors;  // in 300 characters
};

void PrintTo(const FistCase& c, std::ostream* os) {
    *os << c.name << (c.noiseDb ? " at " + std::to_string(*c.noiseDb) + " dB" : std::string(" clean"));
}

record::RecordSettings settingsOf(const FistCase& c, std::uint32_t seed) {
    record::RecordSettings settings;
    settings.speed = c.speed;
    if (c.fist != nullptr) settings.band.fist = record::parseFist(c.fist);
    settings.band.driftWpm = c.driftWpm;
    settings.band.noiseDb = c.noiseDb;
    settings.band.seed = seed;
    return settings;
}

class DecodeFists : public testing::TestWithParam<FistCase> {};

TEST_P(DecodeFists, ReadBackWithinTheirErrors) {
    const FistCase& c = GetParam();
    ASSERT_TRUE(c.fist == nullptr || record::parseFist(c.fist).has_value());
    const std::string text = randomText(7, 300);
    const decode::Decoding decoding = decode::decodeAudio(renderAudio(text, settingsOf(c, 7)), std::nullopt);
    ASSERT_TRUE(decoding.found);
    const std::string decoded = decode::decodedText(decoding);
    EXPECT_LE(editDistance(withoutSpaces(text), withoutSpaces(decoded)), c.mostErrors) << decoded;
    EXPECT_NEAR(decoding.toneHz, record::DefaultToneHz, 2.0);
}

// The machine's timing, and fists from a paddle to a poor straight key,
// clean and in noise down to -9 dB (the tone's power over the noise's in
// 2500 Hz). The allowances are what the decoder reaches with a margin; a
// change that loses accuracy fails here before the benchmark shows it. At
// -9 dB it now reaches 1 to 10 errors in these 300 characters (the
// average key 1, Farnsworth 10); before the key's model followed the
// characters, 14 or 15 on each row, since a dit lost inside a character
// split it in two at no cost.
INSTANTIATE_TEST_SUITE_P(Table, DecodeFists,
                         testing::Values(FistCase{"machine 20", {20, 20}, nullptr, 0, std::nullopt, 0},
                                         FistCase{"machine 5/15", {5, 15}, nullptr, 0, std::nullopt, 0},
                                         FistCase{"machine 40", {40, 40}, nullptr, 0, std::nullopt, 0},
                                         FistCase{"machine 20", {20, 20}, nullptr, 0, -6, 1},
                                         FistCase{"machine 20", {20, 20}, nullptr, 0, -9, 11},
                                         FistCase{"farnsworth 8/20", {8, 20}, nullptr, 0, std::nullopt, 0},
                                         FistCase{"farnsworth 8/20", {8, 20}, nullptr, 0, -3, 0},
                                         FistCase{"farnsworth 8/20", {8, 20}, nullptr, 0, -9, 18},
                                         FistCase{"paddle", {20, 20}, "paddle", 0, std::nullopt, 0},
                                         FistCase{"paddle", {20, 20}, "paddle", 0, 0, 0},
                                         FistCase{"paddle", {20, 20}, "paddle", 0, -9, 13},
                                         FistCase{"average key", {18, 18}, "average", 0, std::nullopt, 0},
                                         FistCase{"average key", {18, 18}, "average", 0, 0, 1},
                                         FistCase{"average key", {18, 18}, "average", 0, -6, 2},
                                         // Keyed at 18 wpm on a stopwatch, faster than the fist's model alone.
                                         FistCase{"average key", {18, 18}, "average", 0, -9, 10},
                                         FistCase{"real fist", {18, 18}, "real", 0, std::nullopt, 0},
                                         FistCase{"real fist", {18, 18}, "real", 0, -6, 3},
                                         FistCase{"real fist", {18, 18}, "real", 0, -9, 14},
                                         FistCase{"slowing 25 to 12", {25, 25}, "average", 12, std::nullopt, 0},
                                         FistCase{"slowing 25 to 12", {25, 25}, "average", 12, 0, 1},
                                         FistCase{"slowing 25 to 12", {25, 25}, "average", 12, -9, 11},
                                         FistCase{"poor key", {16, 16}, "poor", 0, std::nullopt, 12},
                                         FistCase{"jitter 15 at 16", {16, 16}, "jitter=15", 0, -9, 11}));

// What the timing tells, on clean sending of a hundred marks and more: the
// overall speed within 2 % of a stopwatch's on the recording, the dah ratio
// within 0.1 of the keyed one (as at a weight of a half, so a fist's R
// whatever its weight), and the machine's character speed within 2 %. A
// fist's character speed is its own: keyed to the overall speed on a
// stopwatch, its unit is not the one asked.
struct TimingCase {
    record::Speed speed;
    const char* fist;
    double dahRatio;
};

class DecodeTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(DecodeTiming, SpeedAndDahRatioAreTheKeyedOnes) {
    const TimingCase& c = GetParam();
    FistCase row{"timing", c.speed, c.fist, 0, std::nullopt, 0};
    const std::string text = randomText(3, 200);
    const decode::Decoding decoding = decode::decodeAudio(renderAudio(text, settingsOf(row, 3)), std::nullopt);
    ASSERT_TRUE(decoding.found);
    const double stopwatch = stopwatchWpmOf(text, settingsOf(row, 3));
    EXPECT_NEAR(decoding.timing.overallWpm, stopwatch, 0.02 * stopwatch);
    if (c.fist == nullptr) {
        EXPECT_NEAR(decoding.timing.characterWpm, c.speed.character, 0.02 * c.speed.character);
    }
    EXPECT_NEAR(decoding.timing.dahRatio, c.dahRatio, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeTiming,
                         testing::Values(TimingCase{{20, 20}, nullptr, 3.0}, TimingCase{{5, 15}, nullptr, 3.0},
                                         TimingCase{{13, 18}, nullptr, 3.0}, TimingCase{{40, 40}, nullptr, 3.0},
                                         TimingCase{{18, 18}, "dah=3.49,jitter=10", 3.49},
                                         TimingCase{{18, 18}, "dah=2.5,weight=60", 2.5},
                                         TimingCase{{18, 18}, "dah=4.5,weight=45,jitter=5", 4.5}));

// Noise alone, thirty seconds of it, and silence decode to nothing.
TEST(DecodeSquelch, NoiseAloneAndSilenceHoldNoMorse) {
    record::RecordSettings settings;
    settings.band.noiseDb = 0;
    // A text with nothing to send is a second of silence; the noise fills it.
    decode::Audio noise = renderAudio("", settings);
    decode::Audio longer;
    longer.sampleRate = noise.sampleRate;
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        settings.band.seed = seed;
        decode::Audio second = renderAudio("", settings);
        longer.samples.insert(longer.samples.end(), second.samples.begin(), second.samples.end());
    }
    EXPECT_FALSE(decode::decodeAudio(longer, std::nullopt).found);
    decode::Audio silence;
    silence.sampleRate = 22050;
    silence.samples.assign(22050 * 5, 0);
    EXPECT_FALSE(decode::decodeAudio(silence, std::nullopt).found);
    EXPECT_FALSE(decode::decodeAudio(decode::Audio{}, std::nullopt).found);
}

// What is not Morse but swells and fades like it: white noise through a
// receiver's CW filter (a two-pole resonator twice, 100 to 500 Hz wide).
// Read as marks, its swells made characters at 65 to 350 wpm.
TEST(DecodeSquelch, FilteredNoiseHoldsNoMorse) {
    constexpr int Rate = 22050;
    constexpr double TwoPi = 2 * 3.14159265358979;
    const auto filtered = [&](double widthHz, std::uint32_t seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0, 1);
        // A resonator at 700 Hz of the width given, in the bilinear form.
        const double r = std::exp(-TwoPi * widthHz / 2 / Rate), c = 2 * r * std::cos(TwoPi * 700 / Rate);
        double y1[2] = {0, 0}, y2[2] = {0, 0};
        Audio audio;
        audio.sampleRate = Rate;
        for (int n = 0; n < Rate * 20; ++n) {
            double x = gauss(random);
            for (int stage = 0; stage < 2; ++stage) {
                const double y = (1 - r) * x + c * y1[stage] - r * r * y2[stage];
                y2[stage] = y1[stage];
                y1[stage] = y;
                x = y;
            }
            audio.samples.push_back(
                static_cast<std::int16_t>(std::clamp(x * 3000 / std::sqrt(widthHz / 100), -32000.0, 32000.0)));
        }
        return audio;
    };
    for (const double widthHz : {100.0, 250.0, 500.0})
        for (const std::uint32_t seed : {1U, 2U})
            EXPECT_FALSE(decodeAudio(filtered(widthHz, seed), std::nullopt).found)
                << widthHz << " Hz wide, seed " << seed;
}

// A tone held without keying is a carrier, not Morse.
TEST(DecodeSquelch, AnUnkeyedCarrierHoldsNoMorse) {
    decode::Audio carrier;
    carrier.sampleRate = 8000;
    for (int n = 0; n < 8000 * 10; ++n)
        carrier.samples.push_back(static_cast<std::int16_t>(10000 * std::sin(2 * 3.14159265358979 * 700 * n / 8000.0)));
    EXPECT_FALSE(decode::decodeAudio(carrier, std::nullopt).found);
}

// A carrier keyed shallowly, its key-up level only a few dB under its
// key-down one (an amplitude modulation, a transmitter's leak, a receiver's
// slow AGC), holds no Morse; a keying of 20 dB depth still does. Made here
// by hand, a tone of one phase throughout: the words of PARIS at 20 wpm.
TEST(DecodeSquelch, AShallowKeyingHoldsNoMorse) {
    const char* const Paris = "=.===.===.=...=.===...=.===.=...=.=...=.=.=.......";
    const auto keyed = [&](double depthDb) {
        Audio audio;
        audio.sampleRate = 8000;
        const int unitSamples = audio.sampleRate * 60 / 1000;  // 20 wpm
        const double up = std::pow(10.0, -depthDb / 20);
        for (int word = 0; word < 20; ++word)
            for (const char* p = Paris; *p != 0; ++p)
                for (int k = 0; k < unitSamples; ++k) {
                    const double n = static_cast<double>(audio.samples.size());
                    const double level = *p == '=' ? 1.0 : up;
                    audio.samples.push_back(static_cast<std::int16_t>(
                        std::lround(12000 * level * std::sin(2 * 3.14159265358979 * 700 * n / audio.sampleRate))));
                }
        return decodeAudio(audio, std::nullopt);
    };
    for (const double depthDb : {3.0, 6.0}) EXPECT_FALSE(keyed(depthDb).found) << depthDb << " dB of depth";
    const Decoding deep = keyed(20);
    ASSERT_TRUE(deep.found);
    EXPECT_EQ(decodedText(deep).substr(0, 12), "PARIS PARIS ");
}

// The tone anywhere a recording may put it, from 200 to 3000 Hz, is found
// without --tone and read back.
TEST(DecodeTone, AToneFrom200To3000HzIsFound) {
    const std::string text = randomText(12, 60);
    for (const int hz : {200, 1600, 2500, 3000}) {
        record::RecordSettings settings;
        settings.toneHz = hz;
        settings.band.noiseDb = 10;
        settings.band.seed = 12;
        const Decoding decoding = decodeAudio(renderAudio(text, settings), std::nullopt);
        ASSERT_TRUE(decoding.found) << hz << " Hz";
        EXPECT_NEAR(decoding.toneHz, hz, 2) << hz << " Hz";
        EXPECT_EQ(withoutSpaces(decodedText(decoding)), withoutSpaces(text)) << hz << " Hz";
    }
}

// Another station is told, at its tone: 40 Hz off at the same strength,
// 60 Hz off 6 dB under, 400 Hz off 6 dB over (the stronger then decoded);
// none is told where there is none, clean or in noise, at 20 or 40 wpm,
// nor for one 20 dB under.
TEST(DecodeTone, AnotherStationIsTold) {
    const std::string text = randomText(13, 120);
    const struct {
        int wpm, offsetHz, db;  // offsetHz 0: no other station
        std::optional<int> noiseDb;
        double told;  // the other tone told, 0 for none
    } cases[] = {{20, 40, 0, std::nullopt, 790}, {20, 60, -6, 10, 810},       {20, 400, 6, std::nullopt, 750},
                 {20, 0, 0, std::nullopt, 0},    {40, 0, 0, std::nullopt, 0}, {20, 0, 0, -3, 0},
                 {20, 150, -20, 10, 0}};
    for (const auto& c : cases) {
        record::RecordSettings settings;
        settings.speed = {c.wpm, c.wpm};
        settings.band.noiseDb = c.noiseDb;
        settings.band.seed = 13;
        if (c.offsetHz != 0) settings.band.qrm = record::Qrm{c.offsetHz, c.db};
        const Decoding decoding = decodeAudio(renderAudio(text, settings), std::nullopt);
        ASSERT_TRUE(decoding.found) << c.offsetHz << " Hz off";
        EXPECT_NEAR(decoding.otherToneHz, c.told, 3) << c.offsetHz << " Hz off at " << c.db << " dB";
    }
}

// --tone picks the pitch near the one given, past a louder station; a
// quieter one beside the tone leaves the text as sent.
TEST(DecodeTone, TheToneGivenIsTheOneDecoded) {
    record::RecordSettings settings;
    settings.toneHz = 600;
    const std::string text = randomText(11, 80);
    settings.band.qrm = record::Qrm{400, 6};  // a louder station at 1000 Hz
    const decode::Decoding louder = decode::decodeAudio(renderAudio(text, settings), 600);
    ASSERT_TRUE(louder.found);
    EXPECT_NEAR(louder.toneHz, 600, 2);
    settings.band.qrm = record::Qrm{400, -6};
    const decode::Decoding quieter = decode::decodeAudio(renderAudio(text, settings), 600);
    ASSERT_TRUE(quieter.found);
    EXPECT_NEAR(quieter.toneHz, 600, 2);
    EXPECT_EQ(withoutSpaces(decode::decodedText(quieter)), withoutSpaces(text));
}

}  // namespace
}  // namespace plor::decode
