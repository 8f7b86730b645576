// The band conditions in whole recordings: the ratio of signal to noise
// measured in a recording's samples, the same bytes for a seed and other
// bytes for another, a hand key's spread and the text it still sends, and
// word space that lengthens the word gaps, and only those, by its units.
//
// Keying is compared element by element with the clean recording of the same
// text: a condition that changes the keying keeps the elements in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/audio_file.hpp"
#include "record/band_conditions.hpp"
#include "record/band_random.hpp"
#include "record/recording.hpp"
#include "support/record_codecs.hpp"
#include "support/record_decoder.hpp"
#include "support/record_noise.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

// A text with every kind of element and gap, several hundred of each.
const char* const PracticeText =
    "CQ CQ DE K1XYZ K1XYZ QTH IS JUNEAU, ALASKA. RIG IS A HOMEBREW 5 WATT TRANSMITTER. "
    "WX IS COLD, TEMP -8 DEG. HOW COPY? 73 ES GOOD DX. THE QUICK BROWN FOX JUMPS OVER THE "
    "LAZY DOG 0123456789 / @ $";

std::vector<std::int16_t> recordSamples(std::string_view text, const RecordSettings& settings) {
    std::string file = test::recordToMemory(text, settings);
    EXPECT_FALSE(file.empty());
    return test::samplesOf(file);
}

// One dash at 1 wpm lasts 3.6 s; 2^15 samples of its steady middle, at a
// rate and tone that put the tone on one bin of their transform. The tone's
// bins hold its cross term with the noise as well, which spreads a single
// measure by up to half a dB at -10 dB; the parts of four seeds are summed.
TEST(BandRecording, HasTheSignalToNoiseRatioAskedWhileTheKeyIsDown) {
    for (int db : {-10, 0, 15, 40}) {
        SCOPED_TRACE(std::to_string(db) + " dB");
        RecordSettings settings;
        settings.speed = {1, 1};
        settings.sampleRate = 16384;
        settings.toneHz = 1024;
        settings.band.noiseDb = db;
        test::SnrParts parts;
        for (std::uint32_t seed : {1U, 2U, 3U, 4U}) {
            settings.band.seed = seed;
            const std::vector<std::int16_t> samples = recordSamples("T", settings);
            const auto keyDown = static_cast<std::ptrdiff_t>(8192 + 8192);  // past the lead-in and the rise
            std::vector<std::int16_t> stretch(samples.begin() + keyDown, samples.begin() + keyDown + (1 << 15));
            parts += test::snrParts(stretch, 16384, 1024);
        }
        EXPECT_NEAR(parts.decibels(), db, 1.0);
    }
}

// FNV-1a, to compare whole files briefly.
std::uint64_t fnv(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    return hash;
}

TEST(BandRecording, IsTheSameBytesForASeedAndOtherBytesForAnother) {
    struct Case {
        const char* name;
        void (*set)(BandConditions&);
        bool movesTheEnd;
    };
    const Case cases[] = {
        {"noise", [](BandConditions& band) { band.noiseDb = 10; }, false},
        {"qrm",
         [](BandConditions& band) {
             band.qrm = Qrm{300, -6};
         },
         false},
        {"jitter", [](BandConditions& band) { band.jitterPercent = 8; }, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RecordSettings settings;
        settings.speed = {20, 20};
        row.set(settings.band);
        const std::string first = test::recordToMemory("CQ DE K1XYZ", settings);
        EXPECT_EQ(test::recordToMemory("CQ DE K1XYZ", settings), first);
        settings.band.seed = 2;
        const std::string other = test::recordToMemory("CQ DE K1XYZ", settings);
        EXPECT_NE(other, first);
        EXPECT_EQ(other.size() != first.size(), row.movesTheEnd);
    }
}

// Every condition at once, at the default seed: the samples come from
// integer arithmetic and basic floating-point operations only, so every
// build on every system must write these very bytes. A change here is a
// change of the sound, to be made on purpose.
TEST(BandRecording, IsTheSameBytesFromEveryBuild) {
    RecordSettings settings;
    settings.speed = {13, 18};
    settings.band.noiseDb = 6;
    settings.band.fading = Fading{4, 60};
    settings.band.qrm = Qrm{-250, -10};
    settings.band.jitterPercent = 7;
    settings.band.wordSpaceUnits = 3;
    const std::string file = test::recordToMemory("VVV CQ DE K1XYZ <SK>", settings);
    EXPECT_EQ(file.size(), 803150U);
    EXPECT_EQ(fnv(file), 12150240973311546819ULL);
}

// Every container gets the conditions: the FLAC file, lossless, holds the
// very samples of the WAV file.
TEST(BandRecording, IsTheSameSoundInEveryContainer) {
    if (!formatBuilt(AudioFormat::Flac)) GTEST_SKIP() << "built without FLAC";
#ifndef PLOR_TEST_FLAC
    GTEST_SKIP() << "no FLAC decoder";
#endif
    RecordSettings settings;
    settings.band.noiseDb = 10;
    settings.band.fading = Fading{3, 50, true};
    settings.band.qrm = Qrm{400, -3};
    settings.band.jitterPercent = 6;
    settings.band.wordSpaceUnits = 2;
    const char* const text = "CQ DE K1XYZ K";
    const std::vector<std::int16_t> wave = recordSamples(text, settings);
    test::CapturedText file;
    OutputStream out(file.file());
    ASSERT_TRUE(writeRecording(test::sentTextOf(text), settings, AudioFormat::Flac, AudioTags{"exam", ""}, out));
    const test::DecodedAudio flac = test::decodeFlac(file.text());
    ASSERT_TRUE(flac.decoded);
    EXPECT_TRUE(flac.samples == wave) << flac.samples.size() << " samples against " << wave.size();
}

// The runs of tone of a hard-keyed recording, found where the samples are
// not zero: with no rise, every sample of an element but its first, at
// phase 0, is.
std::vector<test::ToneRun> keyedRuns(const std::vector<std::int16_t>& samples, int rate) {
    return test::toneRuns(samples, 0, static_cast<std::size_t>(rate / 400));
}

struct Spread {
    double mean;
    double deviation;
};

Spread spreadOf(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double value : values) squares += (value - mean) * (value - mean);
    return {mean, std::sqrt(squares / static_cast<double>(values.size() - 1))};
}

// Each element's and each gap's length against the clean recording's: the
// differences have mean 0 and the asked deviation, in units.
TEST(BandHandKey, VariesEachElementAndGapByTheAskedShareOfAUnit) {
    for (int percent : {5, 10, 18}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        RecordSettings settings;
        settings.speed = {20, 20};
        settings.riseMs = 0;
        const std::vector<test::ToneRun> clean = keyedRuns(recordSamples(PracticeText, settings), 22050);
        settings.band.jitterPercent = percent;
        const std::vector<test::ToneRun> keyed = keyedRuns(recordSamples(PracticeText, settings), 22050);
        ASSERT_EQ(keyed.size(), clean.size());

        const double unit = 1.2 / 20 * 22050;
        std::vector<double> elements;
        std::vector<double> gaps;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            auto length = [](const test::ToneRun& run) { return static_cast<double>(run.end - run.begin); };
            elements.push_back((length(keyed[i]) - length(clean[i])) / unit);
            if (i == 0) continue;
            double keyedGap = static_cast<double>(keyed[i].begin - keyed[i - 1].end);
            double cleanGap = static_cast<double>(clean[i].begin - clean[i - 1].end);
            gaps.push_back((keyedGap - cleanGap) / unit);
        }
        const double sigma = percent / 100.0;
        for (const std::vector<double>* lengths : {&elements, &gaps}) {
            Spread spread = spreadOf(*lengths);
            double count = static_cast<double>(lengths->size());
            EXPECT_NEAR(spread.mean, 0, 3.5 * sigma / std::sqrt(count));
            EXPECT_NEAR(spread.deviation, sigma, 0.1 * sigma);
            for (double deviation : *lengths) ASSERT_LT(std::fabs(deviation), BandRandom::GaussianBound * sigma + 0.01);
        }
    }
}

TEST(BandHandKey, StillSendsTheTextAtModerateJitter) {
    RecordSettings settings;
    settings.speed = {18, 18};
    auto decoded = [&settings] {
        return test::decodeMorse(recordSamples(PracticeText, settings), settings.sampleRate, settings.speed);
    };
    const std::string sent = decoded();
    ASSERT_EQ(sent.find('#'), std::string::npos);
    for (int percent : {5, 11}) {
        for (std::uint32_t seed : {1U, 2U, 3U}) {
            SCOPED_TRACE(std::to_string(percent) + " % seed " + std::to_string(seed));
            settings.band.jitterPercent = percent;
            settings.band.seed = seed;
            EXPECT_EQ(decoded(), sent);
        }
    }
}

// Word gaps longer by N units, every other gap and every element as they
// were, to within the rounding of the four boundaries compared (half a
// sample each); the sending time longer by N units a word gap.
TEST(BandWordSpace, LengthensEveryWordGapByItsUnitsAndNothingElse) {
    struct Case {
        Speed speed;
        int units;
        int rate;
    };
    for (Case row : {Case{{20, 20}, 1, 22050}, Case{{5, 18}, 4, 8000}, Case{{13, 13}, 50, 44100}}) {
        SCOPED_TRACE(std::to_string(row.units) + " units at " + std::to_string(row.speed.overall) + "/" +
                     std::to_string(row.speed.character));
        RecordSettings settings;
        settings.speed = row.speed;
        settings.sampleRate = row.rate;
        settings.riseMs = 0;
        const std::string text = "CQ CQ DE K1XYZ <SK> 73, TU";
        const std::vector<test::ToneRun> clean = keyedRuns(recordSamples(text, settings), row.rate);
        settings.band.wordSpaceUnits = row.units;
        const std::vector<test::ToneRun> spaced = keyedRuns(recordSamples(text, settings), row.rate);
        ASSERT_EQ(spaced.size(), clean.size());

        const double extra = row.units * 1.2 / row.speed.character * row.rate;
        int wordGaps = 0;
        for (std::size_t i = 0; i < clean.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(spaced[i].end - spaced[i].begin),
                        static_cast<double>(clean[i].end - clean[i].begin), 2);
            if (i == 0) continue;
            double added = static_cast<double>(spaced[i].begin - spaced[i - 1].end) -
                           static_cast<double>(clean[i].begin - clean[i - 1].end);
            if (std::fabs(added) > 2) {
                EXPECT_NEAR(added, extra, 2.0) << "gap " << i;
                ++wordGaps;
            }
        }
        EXPECT_EQ(wordGaps, 6);
        const SentText sent = test::sentTextOf(text);
        RecordSettings clear = settings;
        clear.band = {};
        EXPECT_NEAR(sendingMinutes(sent, settings) - sendingMinutes(sent, clear), 6 * extra / row.rate / 60, 1e-9);
    }
}

}  // namespace
}  // namespace plor::record
