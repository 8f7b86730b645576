// The WAV file as a file: the header field by field, the size known before
// writing and the one written, the refusal of a recording past the format's
// 4 GiB, a failed write, and the same bytes from every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "text/output_stream.hpp"
#include "record/recording.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

using test::littleEndian;
using test::recordingDataBytes;
using test::recordToMemory;
using test::sentTextOf;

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
        EXPECT_EQ(littleEndian(file, 16, 4), 16U);                                   // format chunk size
        EXPECT_EQ(littleEndian(file, 20, 2), 1U);                                    // PCM
        EXPECT_EQ(littleEndian(file, 22, 2), 1U);                                    // one channel
        EXPECT_EQ(littleEndian(file, 24, 4), static_cast<std::uint32_t>(rate));      // samples per second
        EXPECT_EQ(littleEndian(file, 28, 4), static_cast<std::uint32_t>(2 * rate));  // bytes per second
        EXPECT_EQ(littleEndian(file, 32, 2), 2U);                                    // bytes per frame
        EXPECT_EQ(littleEndian(file, 34, 2), 16U);                                   // bits per sample
        EXPECT_EQ(file.substr(36, 4), "data");
        EXPECT_EQ(littleEndian(file, 40, 4), dataBytes);
        EXPECT_EQ(dataBytes, recordingDataBytes(sentTextOf(text), settings));
    }
}

// A text with nothing to send still makes a file a player opens: the two
// half seconds of silence.
TEST(WaveHeader, AnEmptyTextGivesOneSecondOfSilence) {
    for (const char* text : {"", " \r\n ", "(#)", "<>"}) {
        const std::string file = recordToMemory(text, settingsOf({13, 15}, 22050));
        ASSERT_EQ(file.size(), 44U + 2 * 22050);
        EXPECT_EQ(file.find_first_not_of('\0', 44), std::string::npos);
    }
}

// The size is checked before anything is opened, so it must be exact at the
// limit: found here by growing a slow recording at the highest rate, without
// writing it. Every "E " adds a dot and a word gap, 8 units of 1.2 s; half
// a second comes before the first dot, a word gap after the last.
TEST(WaveLimit, RefusesExactlyTheRecordingsPastFourGibibytes) {
    const RecordSettings settings = settingsOf({1, 1}, MaxSampleRate);
    const std::uint64_t unit = 115200;  // samples
    std::string text;
    std::uint64_t dots = 0;
    std::uint64_t previous = 0;
    // Whole blocks of "E " first, then one at a time up to the limit.
    for (std::uint64_t block : {1000U, 1U}) {
        for (;;) {
            std::string longer = text;
            for (std::uint64_t i = 0; i < block; ++i) longer += "E ";
            const SentText sent = sentTextOf(longer);
            const std::uint64_t bytes = recordingDataBytes(sent, settings);
            // n dots, n - 1 word gaps between them and one after.
            const std::uint64_t n = dots + block;
            ASSERT_EQ(bytes, 2 * (MaxSampleRate / 2 + (n + 7 * n) * unit));
            if (checkRecording(sent, settings) != RecordCheck::Fits) {
                if (block == 1) {
                    EXPECT_GT(bytes, MaxWaveDataBytes);
                    text = longer;
                }
                break;
            }
            previous = bytes;
            text = longer;
            dots = n;
        }
    }
    EXPECT_LE(previous, MaxWaveDataBytes);
    const SentText past = sentTextOf(text);
    EXPECT_LT(recordingDataBytes(past, settings) - MaxWaveDataBytes, 8 * 2 * unit);

    // A refused recording writes nothing at all.
    test::CapturedText file;
    OutputStream out(file.file());
    EXPECT_FALSE(writeRecording(past, settings, out));
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(file.text().empty());
    // The same text at a lower rate fits again.
    EXPECT_EQ(checkRecording(past, settingsOf({1, 1}, 44100)), RecordCheck::Fits);
}

// Past the most characters the record job keeps, the text is refused at
// every setting, even the one that makes the smallest file.
TEST(WaveLimit, ATextNotKeptWholeIsRefused) {
    const RecordSettings smallest = settingsOf({MaxWpm, MaxWpm}, MinSampleRate);
    const std::string block(1 << 16, 'E');
    SentText sent(MaxRecordedCharacters);
    while (sent.size() < MaxRecordedCharacters) ASSERT_TRUE(sent.add(block));
    EXPECT_FALSE(sent.tooLong());
    EXPECT_FALSE(sent.add("E"));
    EXPECT_EQ(checkRecording(sent, smallest), RecordCheck::PastWaveLimit);
}

TEST(WaveWrite, AFullDiskIsAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    {
        OutputStream out(full);
        const SentText sent = sentTextOf("VVV VVV CQ CQ DE K1XYZ K1XYZ");
        EXPECT_FALSE(writeRecording(sent, settingsOf({20, 20}, 22050), out));
        EXPECT_TRUE(out.failed());
    }
    std::fclose(full);
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

struct BytesCase {
    const char* text;
    RecordSettings settings;
    std::uint64_t fileHash;
    // The samples up to half a second after the last element, as earlier
    // releases wrote them, and then only silence to the end.
    std::size_t earlierDataBytes;
    std::uint64_t earlierDataHash;
    std::size_t dataBytes;
};

// FNV-1a of the file: the samples come from basic floating-point operations
// only, so every build on every system must write these very bytes. A change
// here is a change of the sound, to be made on purpose. The samples are
// those of earlier releases, which ended half a second after the last
// element, followed by the silence that makes a word gap.
TEST(WaveBytes, AreTheSameFromEveryBuild) {
    const BytesCase cases[] = {
        {"the quick brown fox jumps over the lazy dog 0123456789 . , / ? - @ $",
         RecordSettings{{13, 15}, 750, 22050, true, 5, {}, {}, {}}, 9467175144330581303ULL, 2975354,
         13785380171027050453ULL, 2987998},
        {"PARIS 73", RecordSettings{{60, 60}, 3000, 8000, true, 20, {}, {}, {}}, 1464177372277195901ULL, 41280,
         16038805833221113309ULL, 41280},
    };
    for (const BytesCase& row : cases) {
        SCOPED_TRACE(row.text);
        const std::string file = recordToMemory(row.text, row.settings);
        const std::string_view data = std::string_view(file).substr(WaveHeaderBytes);
        EXPECT_EQ(fnv1a(file), row.fileHash);
        EXPECT_EQ(data.size(), row.dataBytes);
        ASSERT_GE(data.size(), row.earlierDataBytes);
        EXPECT_EQ(fnv1a(data.substr(0, row.earlierDataBytes)), row.earlierDataHash);
        EXPECT_EQ(data.find_first_not_of('\0', row.earlierDataBytes), std::string::npos);
    }
}

}  // namespace
}  // namespace plor::record
