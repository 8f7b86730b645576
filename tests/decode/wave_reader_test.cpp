// plor's own reader of PCM WAV, for builds without libsndfile: every
// sample width and channel count, and the headers that lie or stop short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "decode/decode_input.hpp"
#include "support/wave_bytes.hpp"

namespace plor::decode {
namespace {

// A WAV file of `frames` frames at `bits`, each channel's samples a square
// wave of its own height; `claimed` is the data length its header gives
// (0: the true one).
std::vector<unsigned char> wave(int channels, int bits, int rate, std::uint32_t frames, std::uint32_t claimed = 0) {
    return test::pcmWave(channels, bits, rate, frames, claimed, [](std::uint32_t n, int c) {
        return static_cast<std::int16_t>((n % 2 == 0 ? 1 : -1) * 8192 * (c + 1));
    });
}

struct WaveCase {
    const char* name;
    int channels, bits, rate;
    std::int16_t first;  // the first sample, channels mixed
};

class ReadWave : public testing::TestWithParam<WaveCase> {};

TEST_P(ReadWave, MixesEveryWidthAndChannelCount) {
    const WaveCase& c = GetParam();
    const decode::DecodeInput input = decode::readWave(wave(c.channels, c.bits, c.rate, 1000));
    ASSERT_EQ(input.problem, decode::InputProblem::None) << c.name;
    EXPECT_EQ(input.audio.sampleRate, c.rate);
    ASSERT_EQ(input.audio.samples.size(), 1000U);
    EXPECT_EQ(input.audio.samples[0], c.first);
    EXPECT_EQ(input.audio.samples[1], -c.first);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWave,
                         testing::Values(WaveCase{"16-bit mono", 1, 16, 22050, 8192},
                                         WaveCase{"8-bit mono", 1, 8, 8000, 8192},
                                         WaveCase{"16-bit stereo", 2, 16, 44100, 12288},
                                         WaveCase{"24-bit mono", 1, 24, 96000, 8192},
                                         WaveCase{"32-bit stereo", 2, 32, 48000, 12288}));

TEST(ReadWaveHeaders, ALyingOrShortHeaderIsReadToTheEnd) {
    // Claims four gigabytes and holds a thousand frames.
    const decode::DecodeInput lying = decode::readWave(wave(1, 16, 22050, 1000, 0xFFFFFFF0U));
    ASSERT_EQ(lying.problem, decode::InputProblem::None);
    EXPECT_EQ(lying.audio.samples.size(), 1000U);
    // Cut in the middle of a sample.
    std::vector<unsigned char> cut = wave(1, 16, 22050, 1000);
    cut.resize(cut.size() - 501);
    EXPECT_EQ(decode::readWave(cut).audio.samples.size(), 749U);
}

TEST(ReadWaveHeaders, WhatIsNotPcmWaveIsRefused) {
    EXPECT_EQ(decode::readWave({}).problem, decode::InputProblem::NotAudio);
    const std::string text = "NOW IS THE TIME";
    EXPECT_EQ(decode::readWave(std::vector<unsigned char>(text.begin(), text.end())).problem, decode::InputProblem::NotAudio);
    std::vector<unsigned char> header = wave(1, 16, 22050, 10);
    header.resize(30);  // the format chunk cut short, no data chunk
    EXPECT_EQ(decode::readWave(header).problem, decode::InputProblem::NotAudio);
    std::vector<unsigned char> floating = wave(1, 16, 22050, 10);
    floating[20] = 3;  // IEEE float
    EXPECT_EQ(decode::readWave(floating).problem, decode::InputProblem::NotAudio);
    EXPECT_EQ(decode::readWave(wave(1, 16, 2000, 10)).problem, decode::InputProblem::RateTooLow);
}

}  // namespace
}  // namespace plor::decode
