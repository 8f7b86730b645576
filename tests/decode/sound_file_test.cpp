// Audio through libsndfile, written for the tests by libsndfile itself (so
// that no writer of plor's makes the case): FLAC read sample for sample;
// float AIFF and CAF, 60 dB down, read as a recording and not as silence;
// stereo with one channel inverted heard, not cancelled; and a file of
// each encoded format cut in half, from memory and through a pipe, decoding
// what is there and telling that it ends early; a damaged MP3 read with
// nothing written on standard error. Skipped in a build without
// libsndfile. The frame mixer's choice of channels, as a table, stands at
// the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "decode/decode_input.hpp"
#include "decode/frame_mixer.hpp"

#if defined(PLOR_TEST_WRITES_SOUND_FILES)
#include <sndfile.h>
#endif

namespace plor::decode {
namespace {

int peakOf(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

#if defined(PLOR_TEST_WRITES_SOUND_FILES)

// libsndfile writing into memory.
struct Written {
    std::vector<unsigned char> bytes;
    sf_count_t at = 0;
};

sf_count_t writtenLength(void* user) { return static_cast<sf_count_t>(static_cast<Written*>(user)->bytes.size()); }
sf_count_t writtenSeek(sf_count_t offset, int whence, void* user) {
    Written& w = *static_cast<Written*>(user);
    const sf_count_t to = whence == SEEK_SET   ? offset
                          : whence == SEEK_CUR ? w.at + offset
                                               : writtenLength(user) + offset;
    if (to < 0) return -1;
    w.at = to;
    return to;
}
sf_count_t writtenRead(void* into, sf_count_t count, void* user) {
    Written& w = *static_cast<Written*>(user);
    const sf_count_t got = std::max<sf_count_t>(0, std::min(count, writtenLength(user) - w.at));
    if (got > 0) std::memcpy(into, w.bytes.data() + w.at, static_cast<std::size_t>(got));
    w.at += got;
    return got;
}
sf_count_t writtenWrite(const void* from, sf_count_t count, void* user) {
    Written& w = *static_cast<Written*>(user);
    const auto end = static_cast<std::size_t>(w.at + count);
    if (end > w.bytes.size()) w.bytes.resize(end);
    std::memcpy(w.bytes.data() + w.at, from, static_cast<std::size_t>(count));
    w.at += count;
    return count;
}
sf_count_t writtenTell(void* user) { return static_cast<Written*>(user)->at; }

// A file of `format` holding `frames` frames of `channels`, sample (n, c)
// given on the scale -1 to 1; empty when this libsndfile cannot write it.
template <class SampleOf>
std::vector<unsigned char> soundFile(int format, int rate, int channels, std::size_t frames, SampleOf sampleOf) {
    Written written;
    SF_VIRTUAL_IO io{writtenLength, writtenSeek, writtenRead, writtenWrite, writtenTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &written);
    if (file == nullptr) return {};
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples[n * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(sampleOf(n, c));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return written.bytes;
}

// A keyed tone: 700 Hz, on for 60 ms and off for 60 ms in turn.
double keyedTone(std::size_t n, int rate, double level) {
    const double t = static_cast<double>(n) / rate;
    return std::fmod(t, 0.12) < 0.06 ? level * std::sin(2 * M_PI * 700 * t) : 0.0;
}

#define SKIP_WITHOUT_LIBSNDFILE() \
    if (!audioLibraryBuilt()) GTEST_SKIP() << "this build reads no audio through libsndfile"

TEST(SoundFile, FlacIsReadSampleForSample) {
    SKIP_WITHOUT_LIBSNDFILE();
    const auto ramp = [](std::size_t n, int) { return (static_cast<double>(n % 2001) - 1000) / 2048; };
    const std::size_t frames = 5 * 4096 + 3;
    const std::vector<unsigned char> flac = soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, frames, ramp);
    const DecodeInput input = readDecodeInput(flac);
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_FALSE(input.shortfall);
    ASSERT_EQ(input.audio.samples.size(), frames);
    for (std::size_t n = 0; n < frames; ++n)
        ASSERT_EQ(input.audio.samples[n], std::lround(ramp(n, 0) * 32768)) << "sample " << n;
}

// A float recording 60 dB down is lifted to a quarter of full scale: it
// keeps its resolution, and is no silence.
TEST(SoundFile, QuietFloatAiffAndCafAreLifted) {
    SKIP_WITHOUT_LIBSNDFILE();
    for (int container : {SF_FORMAT_AIFF, SF_FORMAT_CAF}) {
        const std::vector<unsigned char> bytes =
            soundFile(container | SF_FORMAT_FLOAT, 22050, 1, 22050,
                      [](std::size_t n, int) { return keyedTone(n, 22050, 0.001); });
        ASSERT_FALSE(bytes.empty());
        const DecodeInput input = readDecodeInput(bytes);
        ASSERT_EQ(input.problem, InputProblem::None) << std::hex << container;
        EXPECT_NEAR(peakOf(input.audio.samples), LiftedPeak, 2) << std::hex << container;
    }
}

// Stereo with one channel the other's inverse: the mix of the two would be
// silence; the strongest is heard instead.
TEST(SoundFile, StereoWithAChannelInvertedIsHeard) {
    SKIP_WITHOUT_LIBSNDFILE();
    const std::vector<unsigned char> flac =
        soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 22050,
                  [](std::size_t n, int c) { return (c == 0 ? 1 : -1) * keyedTone(n, 22050, 0.5); });
    const DecodeInput input = readDecodeInput(flac);
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_NEAR(peakOf(input.audio.samples), 0.5 * 32768, 50);
}

struct CutCase {
    const char* name;
    int format;
    int rate;
    bool promised;  // whether the format tells how much it promised
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutSoundFile : public testing::TestWithParam<CutCase> {};

// Read from memory and through a pipe.
DecodeInput throughPipe(const std::vector<unsigned char>& bytes) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            if (write(ends[1], bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at)) < 0) break;
        close(ends[1]);
    });
    std::FILE* file = fdopen(ends[0], "rb");
    DecodeInput input = readDecodeInput(file);
    writer.join();
    std::fclose(file);
    return input;
}

// Cut in half, a file gives about half of its samples and says it ends
// early; whole, it says nothing.
TEST_P(CutSoundFile, DecodesWhatIsThereAndSaysItEndsEarly) {
    SKIP_WITHOUT_LIBSNDFILE();
    const CutCase& c = GetParam();
    const std::size_t frames = static_cast<std::size_t>(c.rate) * 10;
    const std::vector<unsigned char> whole =
        soundFile(c.format, c.rate, 1, frames, [&](std::size_t n, int) { return keyedTone(n, c.rate, 0.5); });
    if (whole.empty()) GTEST_SKIP() << "this libsndfile writes no " << c.name;
    const DecodeInput read = readDecodeInput(whole);
    ASSERT_EQ(read.problem, InputProblem::None);
    EXPECT_FALSE(read.shortfall);
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    for (const DecodeInput& input : {readDecodeInput(cut), throughPipe(cut)}) {
        ASSERT_EQ(input.problem, InputProblem::None);
        EXPECT_GT(input.audio.samples.size(), frames / 4);
        EXPECT_LT(input.audio.samples.size(), frames * 3 / 4);
        ASSERT_TRUE(input.shortfall);
        if (c.promised) {
            EXPECT_EQ(input.shortfall->promised, std::optional<std::uint64_t>(frames));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CutSoundFile,
                         testing::Values(CutCase{"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, true},
                                         CutCase{"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, false},
                                         CutCase{"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, false},
                                         CutCase{"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, false}));

// A damaged MP3 is decoded around its damage, and the MP3 decoder's own
// notes on it ("Illegal Audio-MPEG-Header", "Trying to resync") are kept
// off plor's standard error.
TEST(SoundFile, ADamagedMp3WritesNothingOnStandardError) {
    SKIP_WITHOUT_LIBSNDFILE();
    std::vector<unsigned char> mp3 = soundFile(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, 22050 * 10,
                                               [](std::size_t n, int) { return keyedTone(n, 22050, 0.5); });
    if (mp3.empty()) GTEST_SKIP() << "this libsndfile writes no MP3";
    std::uint32_t noise = 7;
    for (std::size_t at = mp3.size() / 3; at < mp3.size() / 3 + 3000; ++at) {
        noise = noise * 1664525U + 1013904223U;
        mp3[at] = static_cast<unsigned char>(noise >> 24);
    }
    std::FILE* caught = std::tmpfile();
    ASSERT_NE(caught, nullptr);
    std::fflush(stderr);
    const int standardError = dup(2);
    ASSERT_GE(dup2(fileno(caught), 2), 0);
    const DecodeInput input = readDecodeInput(mp3);
    std::fflush(stderr);
    dup2(standardError, 2);
    close(standardError);
    EXPECT_EQ(std::ftell(caught), 0L) << "bytes written on standard error";
    std::fclose(caught);
    ASSERT_EQ(input.problem, InputProblem::None);
    EXPECT_GT(input.audio.samples.size(), 22050U * 5);
}

#endif  // PLOR_TEST_WRITES_SOUND_FILES

struct ChannelCase {
    const char* name;
    double left, right;  // each channel's share of one tone
    double noiseRight;   // a noise of the right channel's own
    std::vector<std::size_t> heard;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class ChannelChoice : public testing::TestWithParam<ChannelCase> {};

// Channels that agree are mixed; one inverted, or holding another sound,
// is left out and the strongest heard.
TEST_P(ChannelChoice, HearsTheChannelsThatAgree) {
    const ChannelCase& c = GetParam();
    FrameMixer mixer(2, 8000, false);
    std::vector<float> frames;
    std::uint32_t noise = 1;
    for (std::size_t n = 0; n < 8000; ++n) {
        const double tone = 10000 * std::sin(static_cast<double>(n) * 0.5);
        noise = noise * 1664525U + 1013904223U;
        const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 2 * c.noiseRight;
        frames.push_back(static_cast<float>(c.left * tone));
        frames.push_back(static_cast<float>(c.right * tone + hiss));
    }
    mixer.push(frames.data(), 8000);
    mixer.end();
    EXPECT_EQ(mixer.heard(), c.heard);
    std::vector<std::int16_t> mono(8000);
    ASSERT_EQ(mixer.take(mono.data(), mono.size()), 8000U);
    EXPECT_GT(peakOf(mono), 4000);
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelChoice,
                         testing::Values(ChannelCase{"the same", 1, 1, 0, {0, 1}},
                                         ChannelCase{"one inverted", 1, -1, 0, {0}},
                                         ChannelCase{"the right louder, the left inverted", -0.5, 1, 0, {1}},
                                         ChannelCase{"the right louder, with noise of its own", 1, 0, 20000, {1}},
                                         ChannelCase{"the left silent", 0, 1, 0, {1}}));

// A lead-in of silence longer than the seconds the choice is made on: the
// choice waits for sound, so the channel that carries it is heard and a
// quiet fine recording is still lifted.
TEST(ChannelChoice, WaitsThroughSilenceForSound) {
    constexpr int Rate = 8000;
    FrameMixer mixer(2, Rate, true);
    std::vector<float> frames;
    for (int n = 0; n < 10 * Rate; ++n) {
        const bool sounding = n >= 6 * Rate;
        frames.push_back(0);
        frames.push_back(sounding ? static_cast<float>(30 * std::sin(n * 0.5)) : 0.0f);
    }
    for (std::size_t at = 0; at < frames.size(); at += 2 * 1000) mixer.push(frames.data() + at, 1000);
    mixer.end();
    EXPECT_EQ(mixer.heard(), std::vector<std::size_t>{1});
    EXPECT_NEAR(mixer.lift(), LiftedPeak / 30, 1);
}

}  // namespace
}  // namespace plor::decode
