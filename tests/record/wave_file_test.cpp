// The WAV file as a file: the header field by field, the size known before
// writing and the one written, the refusal of a recording past the format's
// 4 GiB, a failed write, and the same bytes from every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "text/output_stream.hpp"
#include "record/recording.hpp"
#include "support/record_wave.hpp"

namespace plor {
namespace {

using test::littleEndian;
using test::morseTextOf;
using test::recordToMemory;

RecordSettings settingsOf(Speed speed, int sampleRate) {
    RecordSettings settings;
    settings.speed = speed;
    settings.sampleRate = sampleRate;
    return settings;
}

TEST(WaveHeader, IsCanonicalPcmMonoWithTheExactSizes) {
    for (int rate : {8000, 8001, 22050, 44100, 96000}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        const RecordSettings settings = settingsOf({13, 15}, rate);
        const std::string text = "CQ CQ DE K1XYZ";
        const std::string file = recordToMemory(text, settings);
        ASSERT_GT(file.size(), 44U);
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(file.size() - 44);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        EXPECT_EQ(littleEndian(file, 4, 4), 36 + dataBytes);
        EXPECT_EQ(file.substr(8, 4), "WAVE");
        EXPECT_EQ(file.substr(12, 4), "fmt ");
        EXPECT_EQ(littleEndian(file, 16, 4), 16U);                                // format chunk size
        EXPECT_EQ(littleEndian(file, 20, 2), 1U);                                 // PCM
        EXPECT_EQ(littleEndian(file, 22, 2), 1U);                                 // one channel
        EXPECT_EQ(littleEndian(file, 24, 4), static_cast<std::uint32_t>(rate));   // samples per second
        EXPECT_EQ(littleEndian(file, 28, 4), static_cast<std::uint32_t>(2 * rate));  // bytes per second
        EXPECT_EQ(littleEndian(file, 32, 2), 2U);                                 // bytes per frame
        EXPECT_EQ(littleEndian(file, 34, 2), 16U);                                // bits per sample
        EXPECT_EQ(file.substr(36, 4), "data");
        EXPECT_EQ(littleEndian(file, 40, 4), dataBytes);
        EXPECT_EQ(dataBytes, waveDataBytes(morseTextOf(text), settings));
    }
}

// A text with nothing to send still makes a file a player opens: the two
// half seconds of silence.
TEST(WaveHeader, AnEmptyTextGivesOneSecondOfSilence) {
    for (const char* text : {"", " \r\n ", "(#)"}) {
        const std::string file = recordToMemory(text, settingsOf({13, 15}, 22050));
        ASSERT_EQ(file.size(), 44U + 2 * 22050);
        EXPECT_EQ(file.find_first_not_of('\0', 44), std::string::npos);
    }
}

// The size is checked before anything is opened, so it must be exact at the
// limit: found here by growing a slow recording at the highest rate, without
// writing it. Every "E " adds a dot and a word gap, 8 units of 1.2 s.
TEST(WaveLimit, RefusesExactlyTheRecordingsPastFourGibibytes) {
    const RecordSettings settings = settingsOf({1, 1}, MaxSampleRate);
    const std::uint64_t silence = MaxSampleRate;  // both halves of a second
    MorseText morse;
    std::string text;
    std::uint64_t previous = 0;
    while (fitsWaveFile(morse, settings)) {
        previous = waveDataBytes(morse, settings);
        morse.add(reinterpret_cast<const unsigned char*>("E "), 2);
        text += "E ";
        // n dots, and n - 1 word gaps between them, of 115200 samples a unit.
        std::uint64_t dots = static_cast<std::uint64_t>(morse.characters());
        std::uint64_t units = dots + 7 * (dots - 1);
        ASSERT_EQ(waveDataBytes(morse, settings), 2 * (silence + units * 115200));
    }
    EXPECT_LE(previous, MaxWaveDataBytes);
    EXPECT_GT(waveDataBytes(morse, settings), MaxWaveDataBytes);
    EXPECT_LT(waveDataBytes(morse, settings) - MaxWaveDataBytes, 8 * 2 * 115200U);

    // A refused recording writes nothing at all.
    test::CapturedText file;
    OutputStream out(file.file());
    EXPECT_FALSE(writeRecording(morse, settings, out));
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(file.text().empty());
    // The same text at a lower rate fits again.
    EXPECT_TRUE(fitsWaveFile(morse, settingsOf({1, 1}, 44100)));
}

TEST(WaveWrite, AFullDiskIsAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    {
        OutputStream out(full);
        const MorseText morse = morseTextOf("VVV VVV CQ CQ DE K1XYZ K1XYZ");
        EXPECT_FALSE(writeRecording(morse, settingsOf({20, 20}, 22050), out));
        EXPECT_TRUE(out.failed());
    }
    std::fclose(full);
}

// FNV-1a of the file: the samples come from basic floating-point operations
// only, so every build on every system must write these very bytes. A change
// here is a change of the sound, to be made on purpose.
TEST(WaveBytes, AreTheSameFromEveryBuild) {
    auto fnv1a = [](const std::string& bytes) {
        std::uint64_t hash = 14695981039346656037ULL;
        for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return hash;
    };
    RecordSettings settings = settingsOf({13, 15}, 22050);
    EXPECT_EQ(fnv1a(recordToMemory("the quick brown fox jumps over the lazy dog 0123456789 . , / ? - @ $",
                                   settings)),
              2418489389203514990ULL);
    settings.toneHz = 3000;
    settings.sampleRate = 8000;
    settings.riseMs = 20;
    settings.speed = {60, 60};
    EXPECT_EQ(fnv1a(recordToMemory("PARIS 73", settings)), 1464177372277195901ULL);
}

}  // namespace
}  // namespace plor
