// plor's own reader of WAV, which every build has: each coding (PCM of 8 to
// 32 bits, float of 32 and 64, plain and WAVE_FORMAT_EXTENSIBLE) read to the
// same samples; the lengths a pipe's writer puts in the header read to the
// end with nothing missing, and a header that promises more than there is
// told as a shortfall; a stream with no length through a real pipe; and
// what is no WAV it reads refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "decode/byte_source.hpp"
#include "decode/decode_input.hpp"
#include "decode/wave_reader.hpp"

namespace plor::decode {
namespace {

void put(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put(std::vector<unsigned char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

enum class Coding { Pcm, Float };

struct WaveForm {
    Coding coding = Coding::Pcm;
    int bits = 16;
    int channels = 1;
    int rate = 22050;
    bool extensible = false;
    std::optional<std::uint32_t> claimed;  // the data length in the header; the true one unless given
};

// A WAV of `frames` frames whose sample (n, c) is `sampleOf(n, c)` on the
// scale -1 to 1, written in the form's coding.
template <class SampleOf>
std::vector<unsigned char> waveOf(const WaveForm& form, std::uint32_t frames, SampleOf sampleOf) {
    const auto width = static_cast<std::uint32_t>(form.bits / 8);
    const auto frameBytes = width * static_cast<std::uint32_t>(form.channels);
    const std::uint32_t data = frames * frameBytes;
    const std::uint32_t formatBytes = form.extensible ? 40 : 16;
    std::vector<unsigned char> out;
    put(out, "RIFF");
    put(out, 4 + 8 + formatBytes + 8 + data, 4);
    put(out, "WAVEfmt ");
    put(out, formatBytes, 4);
    const std::uint32_t tag = form.coding == Coding::Pcm ? 1 : 3;
    put(out, form.extensible ? 0xFFFE : tag, 2);
    put(out, static_cast<std::uint32_t>(form.channels), 2);
    put(out, static_cast<std::uint32_t>(form.rate), 4);
    put(out, static_cast<std::uint32_t>(form.rate) * frameBytes, 4);
    put(out, frameBytes, 2);
    put(out, static_cast<std::uint32_t>(form.bits), 2);
    if (form.extensible) {
        put(out, 22, 2);
        put(out, static_cast<std::uint32_t>(form.bits), 2);
        put(out, 0, 4);
        put(out, tag, 2);
        const unsigned char tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        out.insert(out.end(), tail, tail + sizeof tail);
    }
    // A chunk the reader passes over, odd-sized and so padded.
    put(out, "LIST");
    put(out, 3, 4);
    put(out, "abc");
    out.push_back(0);
    put(out, "data");
    put(out, form.claimed.value_or(data), 4);
    for (std::uint32_t n = 0; n < frames; ++n)
        for (int c = 0; c < form.channels; ++c) {
            const double value = sampleOf(n, c);
            if (form.coding == Coding::Float && form.bits == 32) {
                const float f = static_cast<float>(value);
                std::uint32_t word;
                std::memcpy(&word, &f, 4);
                put(out, word, 4);
            } else if (form.coding == Coding::Float) {
                std::uint64_t word;
                std::memcpy(&word, &value, 8);
                put(out, word, 8);
            } else if (form.bits == 8) {
                out.push_back(static_cast<unsigned char>(std::lround(128 + value * 127)));
            } else {
                const double top = std::ldexp(1.0, form.bits - 1) - 1;
                put(out, static_cast<std::uint64_t>(std::llround(value * top)), form.bits / 8);
            }
        }
    return out;
}

// A ramp that tells every position apart, at half scale.
double rampAt(std::uint32_t n, int) { return (static_cast<double>(n % 2001) - 1000) / 2000; }

WaveForm formOf(Coding coding, int bits, int channels, int rate, bool extensible = false) {
    WaveForm form;
    form.coding = coding;
    form.bits = bits;
    form.channels = channels;
    form.rate = rate;
    form.extensible = extensible;
    return form;
}

struct CodingCase {
    const char* name;
    WaveForm form;
};

void PrintTo(const CodingCase& c, std::ostream* os) { *os << c.name; }

class ReadWaveCodings : public testing::TestWithParam<CodingCase> {};

// Every coding at full level reads to the ramp at 16 bits, within a step of
// rounding (and 8 bits' coarser steps).
TEST_P(ReadWaveCodings, ReadToTheSameSamples) {
    const WaveForm& form = GetParam().form;
    const std::uint32_t frames = 3 * 4096 + 17;
    const DecodeInput input = readDecodeInput(waveOf(form, frames, rampAt));
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_EQ(input.audio.sampleRate, form.rate);
    EXPECT_FALSE(input.shortfall);
    ASSERT_EQ(input.audio.samples.size(), frames);
    const double tolerance = form.bits == 8 ? 260 : 2;
    for (std::uint32_t n = 0; n < frames; n += 97)
        ASSERT_NEAR(input.audio.samples[n], rampAt(n, 0) * 32768, tolerance) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWaveCodings,
                         testing::Values(CodingCase{"16-bit mono", {}},
                                         CodingCase{"8-bit", formOf(Coding::Pcm, 8, 1, 8000)},
                                         CodingCase{"24-bit stereo", formOf(Coding::Pcm, 24, 2, 96000)},
                                         CodingCase{"32-bit", formOf(Coding::Pcm, 32, 1, 48000)},
                                         CodingCase{"32-bit float", formOf(Coding::Float, 32, 1, 44100)},
                                         CodingCase{"64-bit float stereo", formOf(Coding::Float, 64, 2, 48000)},
                                         CodingCase{"extensible 24-bit", formOf(Coding::Pcm, 24, 1, 48000, true)},
                                         CodingCase{"extensible float", formOf(Coding::Float, 32, 2, 48000, true)}));

// A float recording 60 dB down keeps its resolution: lifted, not rounded to
// the few steps of 16 bits that a sample of 0.001 would be.
TEST(ReadWaveLevels, AQuietFloatRecordingIsLiftedAndSixteenBitsAreNot) {
    const auto quiet = [](std::uint32_t n, int) { return 0.001 * std::sin(n * 0.3); };
    const DecodeInput floating = readDecodeInput(waveOf(formOf(Coding::Float, 32, 1, 22050), 22050, quiet));
    ASSERT_EQ(floating.problem, InputProblem::None);
    int peak = 0;
    for (std::int16_t s : floating.audio.samples) peak = std::max(peak, std::abs(int{s}));
    EXPECT_NEAR(peak, 8192, 2);
    const DecodeInput whole = readDecodeInput(waveOf({}, 22050, quiet));
    peak = 0;
    for (std::int16_t s : whole.audio.samples) peak = std::max(peak, std::abs(int{s}));
    EXPECT_EQ(peak, 33);
}

struct LengthCase {
    const char* name;
    std::uint32_t claimed;  // of a data chunk that holds 1000 frames
    bool shortfall;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class ReadWaveLengths : public testing::TestWithParam<LengthCase> {};

// The lengths a writer on a pipe puts are read to the end and are no
// shortfall; a length past the end is one, told with what is there.
TEST_P(ReadWaveLengths, AreReadToTheEnd) {
    const LengthCase& c = GetParam();
    WaveForm form;
    form.claimed = c.claimed;
    const DecodeInput input = readDecodeInput(waveOf(form, 1000, rampAt));
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_EQ(input.audio.samples.size(), 1000U);
    ASSERT_EQ(input.shortfall.has_value(), c.shortfall);
    if (!c.shortfall) return;
    EXPECT_EQ(input.shortfall->promised, std::optional<std::uint64_t>(c.claimed / 2));
    EXPECT_EQ(input.shortfall->read, 1000U);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWaveLengths,
                         testing::Values(LengthCase{"none", 0, false}, LengthCase{"sox's", 0x7FFFF000U, false},
                                         LengthCase{"arecord's", 0x7FFFFFFFU, false},
                                         LengthCase{"all ones", 0xFFFFFFFFU, false},
                                         LengthCase{"twice the data", 4000, true}));

// A cut in the middle of a sample: the whole samples before it, and the
// shortfall of a header that promised the rest.
TEST(ReadWaveLengths, ACutFileGivesWhatItHolds) {
    std::vector<unsigned char> cut = waveOf({}, 1000, rampAt);
    cut.resize(cut.size() - 501);
    const DecodeInput input = readDecodeInput(cut);
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_EQ(input.audio.samples.size(), 749U);
    ASSERT_TRUE(input.shortfall);
    EXPECT_EQ(input.shortfall->promised, std::optional<std::uint64_t>(1000));
    EXPECT_EQ(input.shortfall->read, 749U);
}

// A WAV with no length, as arecord writes it, through a pipe written in
// small pieces: every sample comes, in order, and nothing is missing.
TEST(ReadWaveStream, ANoLengthStreamThroughAPipeIsReadToItsEnd) {
    WaveForm form;
    form.claimed = 0x7FFFFFFFU;
    const std::uint32_t frames = 100000;
    const std::vector<unsigned char> bytes = waveOf(form, frames, rampAt);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 1000)
            if (write(ends[1], bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at)) < 0) break;
        close(ends[1]);
    });
    std::FILE* file = fdopen(ends[0], "rb");
    ASSERT_NE(file, nullptr);
    const DecodeInput input = readDecodeInput(file);
    writer.join();
    std::fclose(file);
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_FALSE(input.shortfall);
    ASSERT_EQ(input.audio.samples.size(), frames);
    for (std::uint32_t n = 0; n < frames; n += 101)
        ASSERT_NEAR(input.audio.samples[n], rampAt(n, 0) * 32768, 2) << "sample " << n;
}

TEST(ReadWaveHeaders, WhatIsNoWaveItReadsIsRefused) {
    const auto opened = [](std::vector<unsigned char> bytes) {
        MemoryBytes memory(bytes);
        return openWave(memory).problem;
    };
    EXPECT_EQ(opened({}), InputProblem::NotAudio);
    const std::string text = "NOW IS THE TIME";
    EXPECT_EQ(opened({text.begin(), text.end()}), InputProblem::NotAudio);
    std::vector<unsigned char> header = waveOf({}, 10, rampAt);
    header.resize(30);  // the format chunk cut short, no data chunk
    EXPECT_EQ(opened(header), InputProblem::NotAudio);
    std::vector<unsigned char> adpcm = waveOf({}, 10, rampAt);
    adpcm[20] = 2;  // Microsoft ADPCM: libsndfile's to read
    EXPECT_EQ(opened(adpcm), InputProblem::NotAudio);
    WaveForm slow;
    slow.rate = 2000;
    EXPECT_EQ(opened(waveOf(slow, 10, rampAt)), InputProblem::RateTooLow);
}

}  // namespace
}  // namespace plor::decode
