// The band's sound on signals made here: the noise at the ratio asked, as
// measured by a transform of the samples; its bound, which the scaling keeps
// within 16 bits; its seeds; the fading's envelope; and the second station,
// read back by the test decoder at its own tone and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "record/band_sound.hpp"
#include "record/keyed_tone.hpp"
#include "support/record_decoder.hpp"
#include "support/record_frequency.hpp"
#include "support/record_noise.hpp"

namespace plor::record {
namespace {

constexpr double Peak = KeyedTone::Amplitude;

// A steady tone at the keyed tone's peak, as while the key is down.
std::vector<std::int16_t> steadyTone(int sampleRate, int toneHz, std::size_t count) {
    const double pi = std::acos(-1.0);
    std::vector<std::int16_t> samples(count);
    for (std::size_t n = 0; n < count; ++n)
        samples[n] = static_cast<std::int16_t>(
            std::lround(Peak * std::sin(2 * pi * toneHz * static_cast<double>(n) / sampleRate)));
    return samples;
}

RecordSettings settingsAt(int sampleRate, int toneHz) {
    RecordSettings settings;
    settings.sampleRate = sampleRate;
    settings.toneHz = toneHz;
    return settings;
}

std::vector<std::int16_t> mixed(const RecordSettings& settings, std::vector<std::int16_t> samples) {
    BandSound sound(settings, samples.size());
    // In uneven blocks, as a renderer hands them over.
    for (std::size_t at = 0; at < samples.size();) {
        std::size_t count = std::min<std::size_t>(samples.size() - at, 1000 + at % 777);
        sound.mix(samples.data() + at, count);
        at += count;
    }
    return samples;
}

// The noise rendered apart, on silence, and with the tone: the same seed
// gives the same noise, so the difference is the tone as mixed, to a step of
// rounding. The ratio of the two powers, the noise's taken in 2500 Hz
// around the tone by a transform of 2^15 samples (thousands of bins, so its
// spread is below 0.1 dB), is the ratio asked.
TEST(BandNoise, HasTheSignalToNoiseRatioAsked) {
    struct Rate {
        int sampleRate;
        int toneHz;
    };
    const std::size_t length = std::size_t{1} << 15;
    for (Rate rate : {Rate{8000, 1000}, Rate{22050, 750}, Rate{48000, 1500}, Rate{96000, 3000}}) {
        for (int db : {-10, -3, 0, 10, 20, 30, 40}) {
            SCOPED_TRACE(std::to_string(db) + " dB at " + std::to_string(rate.sampleRate));
            RecordSettings settings = settingsAt(rate.sampleRate, rate.toneHz);
            settings.band.noiseDb = db;
            const std::vector<std::int16_t> noise = mixed(settings, std::vector<std::int16_t>(length, 0));
            const std::vector<std::int16_t> noisy = mixed(settings, steadyTone(rate.sampleRate, rate.toneHz, length));
            double tonePower = 0;
            for (std::size_t n = 0; n < length; ++n) {
                double tone = noisy[n] - noise[n];
                tonePower += tone * tone / static_cast<double>(length);
            }
            const double noisePower = test::snrParts(noise, rate.sampleRate, rate.toneHz).noiseInBand;
            EXPECT_NEAR(10 * std::log10(tonePower / noisePower), db, 0.25);
        }
    }
}

// The mix is scaled so that even the worst draw on the tone's peak stays in
// 16 bits: a wrapped sample would show as noise far past the bound.
TEST(BandNoise, NeverPassesFullScale) {
    for (int db : {-10, 10, 40}) {
        SCOPED_TRACE(std::to_string(db) + " dB");
        RecordSettings settings = settingsAt(96000, 750);
        settings.band.noiseDb = db;
        BandSound sound(settings, 200000);
        std::vector<std::int16_t> peaks(200000, static_cast<std::int16_t>(Peak));
        sound.mix(peaks.data(), peaks.size());
        double widest = 0;
        for (std::int16_t sample : peaks) {
            double noise = (sample / sound.scale() - Peak) / sound.noiseSigma();
            widest = std::max(widest, std::fabs(noise));
        }
        EXPECT_LE(widest, BandRandom::GaussianBound + 1 / (sound.scale() * sound.noiseSigma()));
        EXPECT_GT(widest, 3.0);
        // Scaled down only when the bound could pass full scale.
        double largest = Peak + sound.noiseSigma() * BandRandom::GaussianBound;
        EXPECT_EQ(sound.scale() < 1, largest > 32767);
    }
}

TEST(BandNoise, IsTheSameForASeedAndOtherForAnother) {
    RecordSettings settings = settingsAt(22050, 750);
    settings.band.noiseDb = 10;
    const std::vector<std::int16_t> tone = steadyTone(22050, 750, 20000);
    const std::vector<std::int16_t> first = mixed(settings, tone);
    EXPECT_EQ(mixed(settings, tone), first);
    settings.band.seed = 2;
    const std::vector<std::int16_t> other = mixed(settings, tone);
    EXPECT_NE(other, first);
    // The noise draws from its own stream: fading added leaves it as it was.
    RecordSettings silentFading = settingsAt(22050, 750);
    silentFading.band.noiseDb = 10;
    silentFading.band.fading = Fading{5, 50, true};
    RecordSettings silent = settingsAt(22050, 750);
    silent.band.noiseDb = 10;
    const std::vector<std::int16_t> quiet(20000, 0);
    EXPECT_EQ(mixed(silentFading, quiet), mixed(silent, quiet));
}

// The loudest sample of each 10 ms follows 1 - depth (1 - cos(2 pi t / P)) / 2
// from full strength at the start down to 1 - depth at half the period.
TEST(BandFading, FollowsItsEnvelope) {
    const int rate = 8000;
    for (Fading fading : {Fading{1, 100, false}, Fading{3, 50, false}, Fading{7, 80, false}}) {
        SCOPED_TRACE(std::to_string(fading.periodSeconds) + " s, " + std::to_string(fading.depthPercent) + " %");
        RecordSettings settings = settingsAt(rate, 1000);
        settings.band.fading = fading;
        const std::size_t length = static_cast<std::size_t>(2 * fading.periodSeconds * rate);
        const std::vector<std::int16_t> faded = mixed(settings, steadyTone(rate, 1000, length));
        const double pi = std::acos(-1.0);
        const double depth = fading.depthPercent / 100.0;
        double weakest = 1;
        for (std::size_t at = 0; at + 80 <= faded.size(); at += 80) {
            int peak = 0;
            for (std::size_t n = at; n < at + 80; ++n) peak = std::max(peak, std::abs(int{faded[n]}));
            double t = (static_cast<double>(at) + 40) / rate;
            double gain = 1 - depth * (1 - std::cos(2 * pi * t / fading.periodSeconds)) / 2;
            // Within the gain's change over half a window, and a step of rounding.
            double slack = Peak * depth * pi * 0.005 / fading.periodSeconds + 2;
            ASSERT_NEAR(peak, Peak * gain, slack) << "at " << t << " s";
            weakest = std::min(weakest, peak / Peak);
        }
        EXPECT_NEAR(weakest, 1 - depth, 0.01);
    }
}

// The loudest sample of each 10 ms of a faded steady tone, as a share of
// the tone's peak.
std::vector<double> fadedEnvelope(const RecordSettings& settings, std::size_t length) {
    const std::vector<std::int16_t> faded = mixed(settings, steadyTone(settings.sampleRate, 1000, length));
    std::vector<double> envelope;
    const auto window = static_cast<std::size_t>(settings.sampleRate / 100);
    for (std::size_t at = 0; at + window <= faded.size(); at += window) {
        int peak = 0;
        for (std::size_t n = at; n < at + window; ++n) peak = std::max(peak, std::abs(int{faded[n]}));
        envelope.push_back(peak / Peak);
    }
    return envelope;
}

// Random fading starts at full strength, stays between 1 - depth and 1,
// changes no faster than a half cosine over half a period can, reaches deep
// fades and strong peaks alike, and is another for another seed.
TEST(BandFading, WandersSmoothlyWithinItsDepthWhenRandom) {
    const int rate = 8000;
    RecordSettings settings = settingsAt(rate, 1000);
    settings.band.fading = Fading{2, 60, true};
    const std::vector<double> envelope = fadedEnvelope(settings, static_cast<std::size_t>(40 * rate));
    const double pi = std::acos(-1.0);
    // The steepest half cosine from 0 to 1 over 1 s moves pi / 2 a second,
    // times the depth; a window is 10 ms; a step of rounding either way.
    const double steepest = 0.6 * pi / 2 * 0.01 + 2 / Peak;
    EXPECT_NEAR(envelope[0], 1, 0.01);
    double weakest = 1;
    double strongest = 0;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        ASSERT_GE(envelope[i], 0.4 - 0.01) << "at window " << i;
        ASSERT_LE(envelope[i], 1 + 1e-9) << "at window " << i;
        if (i > 0) {
            ASSERT_LE(std::fabs(envelope[i] - envelope[i - 1]), steepest) << "at window " << i;
        }
        if (i > 100) {
            weakest = std::min(weakest, envelope[i]);
            strongest = std::max(strongest, envelope[i]);
        }
    }
    EXPECT_LT(weakest, 0.5);
    EXPECT_GT(strongest, 0.9);

    EXPECT_EQ(fadedEnvelope(settings, static_cast<std::size_t>(10 * rate)),
              std::vector<double>(envelope.begin(), envelope.begin() + 1000));
    settings.band.seed = 9;
    EXPECT_NE(fadedEnvelope(settings, static_cast<std::size_t>(10 * rate)),
              std::vector<double>(envelope.begin(), envelope.begin() + 1000));
}

// The second station alone, on silence: at tone + offset, at its level,
// sending its call at the signal's speed, which the test decoder reads.
TEST(BandQrm, IsAnotherStationSendingItsCall) {
    for (int offset : {-300, 450}) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        RecordSettings settings = settingsAt(22050, 900);
        settings.speed = {20, 20};
        settings.band.qrm = Qrm{offset, -6};
        const std::vector<std::int16_t> qrm = mixed(settings, std::vector<std::int16_t>(22050 * 20, 0));
        std::string heard = test::decodeMorse(qrm, 22050, settings.speed);
        EXPECT_EQ(heard.substr(0, 12), "CQ CQ CQ DE ") << heard;
        // A call sign, sent twice, then K and groups of five.
        std::string::size_type callEnd = heard.find(' ', 12);
        ASSERT_NE(callEnd, std::string::npos);
        std::string call = heard.substr(12, callEnd - 12);
        EXPECT_EQ(heard.substr(callEnd + 1, call.size() + 3), call + " K ") << heard;
        EXPECT_EQ(heard.find('#'), std::string::npos) << heard;

        auto [low, high] = std::minmax_element(qrm.begin(), qrm.end());
        // The sampled sine falls a little short of the crest.
        const double level = Peak * std::pow(10.0, -6 / 20.0);
        EXPECT_NEAR(*high, level, level * 0.002);
        EXPECT_NEAR(*low, -level, level * 0.002);
        // Its sound is at its own tone: nearly all of its energy within
        // 100 Hz of it, the keying's sidebands aside.
        EXPECT_LT(test::energyFarFromToneDb(qrm, 22050, 900 + offset, 100), -20);
    }
}

TEST(BandQrm, SendsAnotherCallForAnotherSeed) {
    RecordSettings settings = settingsAt(8000, 750);
    settings.speed = {25, 25};
    settings.band.qrm = Qrm{200, 0};
    std::set<std::string> calls;
    for (std::uint32_t seed : {1U, 2U, 3U, 4U}) {
        settings.band.seed = seed;
        std::string heard =
            test::decodeMorse(mixed(settings, std::vector<std::int16_t>(8000 * 20, 0)), 8000, settings.speed);
        ASSERT_NE(heard.find(" K "), std::string::npos) << heard;
        calls.insert(heard.substr(0, heard.find(" K ")));
    }
    EXPECT_EQ(calls.size(), 4U);
}

}  // namespace
}  // namespace plor::record
