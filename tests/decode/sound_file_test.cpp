// The samples of a recording as the decoder reads them, through libsndfile
// where the build has it and plor's own WAV reader where it has not: every
// sample in its place and none more, at lengths about the blocks a read
// takes (16384 frames), in mono, read straight into the samples' room, and
// in stereo, mixed a block at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode_input.hpp"
#include "support/wave_bytes.hpp"

namespace plor::decode {
namespace {

// The sample n of channel c: a ramp that tells every position apart, each
// channel its own multiple, within 16 bits when mixed.
std::int16_t sampleAt(std::uint32_t n, int c) {
    return static_cast<std::int16_t>((static_cast<int>(n % 4001) - 2000) * (c + 1));
}

// A 16-bit PCM WAV file of `frames` frames.
std::vector<unsigned char> wave(int channels, std::uint32_t frames) {
    return test::pcmWave(channels, 16, 22050, frames, 0, sampleAt);
}

struct LengthCase {
    int channels;
    std::uint32_t frames;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.channels << " channels, " << c.frames << " frames"; }

class ReadSamples : public testing::TestWithParam<LengthCase> {};

TEST_P(ReadSamples, EverySampleInItsPlace) {
    const LengthCase& c = GetParam();
    const DecodeInput input = readDecodeInput(wave(c.channels, c.frames));
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_EQ(input.audio.sampleRate, 22050);
    std::vector<std::int16_t> expected(c.frames);
    for (std::uint32_t n = 0; n < c.frames; ++n) {
        long sum = 0;
        for (int channel = 0; channel < c.channels; ++channel) sum += sampleAt(n, channel);
        expected[n] = static_cast<std::int16_t>(sum / c.channels);
    }
    ASSERT_EQ(input.audio.samples.size(), expected.size());
    std::size_t wrong = 0;
    while (wrong < expected.size() && input.audio.samples[wrong] == expected[wrong]) ++wrong;
    EXPECT_EQ(wrong, expected.size()) << "the first wrong sample";
}

INSTANTIATE_TEST_SUITE_P(Table, ReadSamples,
                         testing::Values(LengthCase{1, 1}, LengthCase{1, 16383}, LengthCase{1, 16384},
                                         LengthCase{1, 16385}, LengthCase{1, 3 * 16384 + 7}, LengthCase{2, 16384},
                                         LengthCase{2, 2 * 16384 + 1}, LengthCase{3, 20000}));

// A header that claims four gigabytes of a file that holds a thousand
// frames: the room reserved is no more than the bytes, and the samples are
// those the file holds.
TEST(ReadSamplesHeaders, AHeaderThatClaimsTooMuchIsReadToTheEnd) {
    std::vector<unsigned char> lying = wave(1, 1000);
    for (int i = 0; i < 4; ++i) lying[40 + static_cast<std::size_t>(i)] = 0xFF;
    const DecodeInput input = readDecodeInput(lying);
    ASSERT_EQ(input.problem, InputProblem::None);
    ASSERT_EQ(input.audio.samples.size(), 1000U);
    EXPECT_EQ(input.audio.samples[999], sampleAt(999, 0));
    EXPECT_LE(input.audio.samples.capacity(), lying.size());
}

}  // namespace
}  // namespace plor::decode
