// Band conditions a receiver or the path brings: a CW filter narrowing
// the noise around the tone, fading, a second station beside it, and a
// pitch that drifts. A filter takes noise away and
// leaves the tone as it was, so a recording through it must decode at least
// as well as the same recording without it: narrowed noise is alike from
// one millisecond to the next, and a decoder that takes its sums for white
// noise's reads its slow swells as dits (before the noise's growth was
// measured, -6 dB through a 200 Hz filter decoded into four times as many
// characters as were sent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"
#include "support/decode_support.hpp"
#include "text/morse_code.hpp"

namespace plor::decode {
namespace {

using namespace test;

// A band-pass about `widthHz` wide around `centreHz`: `stages` biquads of
// the usual resonator form (0 dB at the centre) in a row, as a receiver's
// crystal or audio filter shapes the band.
void bandPass(Audio& audio, double centreHz, double widthHz, int stages) {
    const double w = 2 * 3.14159265358979323846 * centreHz / audio.sampleRate;
    const double q = centreHz / widthHz;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    std::vector<double> x(audio.samples.begin(), audio.samples.end());
    for (int stage = 0; stage < stages; ++stage) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    for (std::size_t i = 0; i < x.size(); ++i)
        audio.samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(x[i]), -32768L, 32767L));
}

struct FilterCase {
    int noiseDb;
    double widthHz;          // 0: no filter
    std::size_t mostErrors;  // in 200 characters
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.noiseDb << " dB, "
        << (c.widthHz > 0 ? std::to_string(static_cast<int>(c.widthHz)) + " Hz filter" : "no filter");
}

class DecodeFilteredNoise : public testing::TestWithParam<FilterCase> {};

TEST_P(DecodeFilteredNoise, ReadsAsWellAsWithoutTheFilter) {
    const FilterCase& c = GetParam();
    record::RecordSettings settings;
    settings.speed = {20, 20};
    settings.band.noiseDb = c.noiseDb;
    settings.band.seed = 5;
    const std::string text = randomText(5, 200);
    Audio audio = renderAudio(text, settings);
    if (c.widthHz > 0) bandPass(audio, record::DefaultToneHz, c.widthHz, 2);
    const Decoding decoding = decodeAudio(audio, std::nullopt);
    ASSERT_TRUE(decoding.found);
    const std::string decoded = decodedText(decoding);
    EXPECT_LE(editDistance(withoutSpaces(text), withoutSpaces(decoded)), c.mostErrors) << decoded;
    EXPECT_NEAR(decoding.timing.characterWpm, 20, 0.4);
}

// Filters from an SSB receiver's width to a narrow CW filter's, at noise
// where the unfiltered recording decodes without error and where it makes
// a few.
INSTANTIATE_TEST_SUITE_P(Table, DecodeFilteredNoise,
                         testing::Values(FilterCase{0, 0, 0}, FilterCase{0, 2400, 0}, FilterCase{0, 500, 0},
                                         FilterCase{0, 200, 0}, FilterCase{0, 50, 0}, FilterCase{-6, 0, 2},
                                         FilterCase{-6, 500, 2}, FilterCase{-6, 200, 2}, FilterCase{-6, 50, 2}));

// Fading (QSB) of 80 %, plor's own, clean and at 10 dB: the marks in a
// fade's trough stand a fifth as high as the rest. Scored at the level
// learnt over several seconds, they cost more than gaps, and the decoder
// lost most characters of a fade every 5 s (two thirds of them wrong).
struct FadingCase {
    int periodSeconds;
    bool random;
    std::optional<int> noiseDb;
};

void PrintTo(const FadingCase& c, std::ostream* os) {
    *os << "fading every " << c.periodSeconds << " s" << (c.random ? " at random" : "")
        << (c.noiseDb ? ", " + std::to_string(*c.noiseDb) + " dB" : std::string(", clean"));
}

class DecodeFading : public testing::TestWithParam<FadingCase> {};

TEST_P(DecodeFading, ReadsTheTroughsToo) {
    const FadingCase& c = GetParam();
    record::RecordSettings settings;
    settings.speed = {20, 20};
    settings.band.noiseDb = c.noiseDb;
    settings.band.fading.periodSeconds = c.periodSeconds;
    settings.band.fading.depthPercent = record::DefaultFadingDepthPercent;
    settings.band.fading.random = c.random;
    settings.band.seed = 3;
    const std::string text = randomText(3, 200);
    const Decoding decoding = decodeAudio(renderAudio(text, settings), std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_LE(editDistance(withoutSpaces(text), withoutSpaces(decodedText(decoding))), 1u) << decodedText(decoding);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeFading,
                         testing::Values(FadingCase{5, false, std::nullopt}, FadingCase{5, false, 10},
                                         FadingCase{20, false, std::nullopt}, FadingCase{20, false, 10},
                                         FadingCase{5, true, 10}));

// A second station beside the tone, quieter than it, at 10 dB: its beat
// pulled the pitch measured block by block by about 2 Hz, and the model then
// cut every dah of the wanted station in two (150 Hz off at -6 dB: three
// times as many errors as characters sent).
struct QrmCase {
    int offsetHz;
    int levelDb;
};

void PrintTo(const QrmCase& c, std::ostream* os) { *os << c.offsetHz << " Hz off at " << c.levelDb << " dB"; }

class DecodeQrm : public testing::TestWithParam<QrmCase> {};

TEST_P(DecodeQrm, ReadsTheWantedStation) {
    const QrmCase& c = GetParam();
    record::RecordSettings settings;
    settings.speed = {20, 20};
    settings.band.noiseDb = 10;
    settings.band.qrm = record::Qrm{c.offsetHz, c.levelDb};
    settings.band.seed = 4;
    const std::string text = randomText(4, 200);
    const Decoding decoding = decodeAudio(renderAudio(text, settings), std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_NEAR(decoding.toneHz, record::DefaultToneHz, 0.5);
    EXPECT_LE(editDistance(withoutSpaces(text), withoutSpaces(decodedText(decoding))), 1u) << decodedText(decoding);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeQrm,
                         testing::Values(QrmCase{80, -6}, QrmCase{150, -6}, QrmCase{-100, -3}, QrmCase{-150, -6},
                                         QrmCase{300, -3}));

// A tone whose pitch drifts, as an oscillator warming up or a receiver's
// VFO does: machine timing at 20 wpm, the pitch moving in a straight line
// from `fromHz` to `toHz` over the recording with its phase unbroken, 5 ms
// edges, white noise at `noiseDb` (the tone's power over the noise's in
// 2500 Hz), rendered here since the recorder keeps one pitch.
Audio driftingTone(const std::string& text, double fromHz, double toHz, std::optional<int> noiseDb) {
    constexpr int Rate = 22050;
    const double unit = 1.2 / 20;
    std::vector<std::pair<bool, double>> spans{{false, 0.5}};
    for (char c : text) {
        if (c == ' ') {
            spans.back().second = 7 * unit;
            continue;
        }
        const MorseCode code = morseCode(static_cast<unsigned char>(c));
        for (int e = 0; e < code.length; ++e) {
            spans.emplace_back(true, (code.isDah(e) ? DahUnits : DitUnits) * unit);
            spans.emplace_back(false, unit);
        }
        spans.back().second = 3 * unit;
    }
    spans.emplace_back(false, 0.5);
    double total = 0;
    for (const auto& span : spans) total += span.second;
    const auto n = static_cast<std::size_t>(total * Rate);
    std::vector<double> keyed(n, 0);
    double at = 0;
    for (const auto& [down, length] : spans) {
        if (down)
            for (auto i = static_cast<std::size_t>(at * Rate);
                 i < std::min(n, static_cast<std::size_t>((at + length) * Rate)); ++i)
                keyed[i] = 1;
        at += length;
    }
    // The edges: a moving average of 5 ms.
    constexpr std::size_t Edge = Rate / 200;
    std::vector<double> shaped(n, 0);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += keyed[i] - (i >= Edge ? keyed[i - Edge] : 0);
        shaped[i] = sum / Edge;
    }
    constexpr double Amplitude = 10000;
    std::mt19937 random(9);
    std::normal_distribution<double> gauss(0, 1);
    const double sigma =
        noiseDb ? std::sqrt(Amplitude * Amplitude / 2 / std::pow(10.0, *noiseDb / 10.0) * (Rate / 2.0) / 2500) : 0;
    Audio audio;
    audio.sampleRate = Rate;
    audio.samples.resize(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        phase += 2 * 3.14159265358979323846 *
                 (fromHz + (toHz - fromHz) * static_cast<double>(i) / static_cast<double>(n)) / Rate;
        phase = std::fmod(phase, 2 * 3.14159265358979323846);
        const double x = Amplitude * shaped[i] * std::sin(phase) + (noiseDb ? sigma * gauss(random) : 0);
        audio.samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(x), -32768L, 32767L));
    }
    return audio;
}

// Dropouts: an audio interface's underruns cut holes of 3 to 10 ms in the
// sound, every 157 ms here, so that most elements lose a few milliseconds
// in one place or two. A hole far shorter than a unit is no gap: a dah cut
// in two by one read as two dits before.
struct DropoutCase {
    int holeMs;
    std::optional<int> noiseDb;
};

void PrintTo(const DropoutCase& c, std::ostream* os) {
    *os << c.holeMs << " ms holes" << (c.noiseDb ? " at " + std::to_string(*c.noiseDb) + " dB" : std::string(" clean"));
}

class DecodeDropouts : public testing::TestWithParam<DropoutCase> {};

TEST_P(DecodeDropouts, AHoleIsNoGap) {
    const DropoutCase& c = GetParam();
    const std::string text = randomText(31, 150);
    record::RecordSettings settings;
    settings.speed = {20, 20};
    settings.band.noiseDb = c.noiseDb;
    settings.band.seed = 31;
    Audio audio = renderAudio(text, settings);
    const std::size_t every = static_cast<std::size_t>(audio.sampleRate) * 157 / 1000;
    const std::size_t hole = static_cast<std::size_t>(audio.sampleRate * c.holeMs / 1000);
    for (std::size_t at = every; at + hole < audio.samples.size(); at += every)
        std::fill_n(audio.samples.begin() + static_cast<std::ptrdiff_t>(at), hole, std::int16_t{0});
    const Decoding decoding = decodeAudio(audio, std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_EQ(withoutSpaces(decodedText(decoding)), withoutSpaces(text));
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeDropouts,
                         testing::Values(DropoutCase{3, std::nullopt}, DropoutCase{5, std::nullopt},
                                         DropoutCase{10, std::nullopt}, DropoutCase{5, 10}, DropoutCase{10, 10}));

struct DriftCase {
    double toHz;  // from 750 Hz
    std::optional<int> noiseDb;
    std::size_t mostErrors;  // in 200 characters
};

void PrintTo(const DriftCase& c, std::ostream* os) {
    *os << "750 to " << c.toHz << " Hz"
        << (c.noiseDb ? ", " + std::to_string(*c.noiseDb) + " dB" : std::string(", clean"));
}

class DecodeDrift : public testing::TestWithParam<DriftCase> {};

// Summed at one pitch over cells of 2.5 units, a tone 2 Hz off turns a
// fifth of a turn within a cell: before the pitch was followed, a drift of
// 5 Hz over about three minutes made more errors than characters sent.
TEST_P(DecodeDrift, FollowsThePitch) {
    const DriftCase& c = GetParam();
    const std::string text = randomText(6, 200);
    const Decoding decoding = decodeAudio(driftingTone(text, 750, c.toHz, c.noiseDb), std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_LE(editDistance(withoutSpaces(text), withoutSpaces(decodedText(decoding))), c.mostErrors)
        << decodedText(decoding);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeDrift,
                         testing::Values(DriftCase{750, std::nullopt, 0}, DriftCase{753, std::nullopt, 0},
                                         DriftCase{760, std::nullopt, 0}, DriftCase{742, 0, 0}, DriftCase{756, -6, 2}));

}  // namespace
}  // namespace plor::decode
