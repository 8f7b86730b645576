// The containers: how the user names them, FLAC's samples against the
// WAV's, each encoded format read back by its own library (the text it
// sends, its length, its tags), the same bytes on every run, and a failed
// write. A format this build does not write, or whose decoder the tests
// lack, is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "record/audio_file.hpp"
#include "record/recording.hpp"
#include "support/record_codecs.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor {
namespace {

struct NameCase {
    const char* output;
    AudioFormat format;
};

TEST(AudioFormats, OutputNamesChooseByTheirExtensionInAnyCase) {
    const NameCase cases[] = {
        {"exam.wav", AudioFormat::Wav},       {"exam.flac", AudioFormat::Flac},   {"exam.ogg", AudioFormat::Ogg},
        {"exam.oga", AudioFormat::Ogg},       {"exam.opus", AudioFormat::Opus},   {"exam.mp3", AudioFormat::Mp3},
        {"EXAM.MP3", AudioFormat::Mp3},       {"a/b.Flac", AudioFormat::Flac},    {"-", AudioFormat::Wav},
        {"exam", AudioFormat::Wav},           {"exam.txt", AudioFormat::Wav},     {"exam.mp3.txt", AudioFormat::Wav},
        {"exam.txt.mp3", AudioFormat::Mp3},   {".mp3", AudioFormat::Wav},         {"dir.mp3/exam", AudioFormat::Wav},
        {"dir\\exam.opus", AudioFormat::Opus}, {"exam.", AudioFormat::Wav},       {"exam.mp", AudioFormat::Wav},
    };
    for (const NameCase& row : cases) EXPECT_EQ(formatOfOutput(row.output), row.format) << row.output;
}

TEST(AudioFormats, FormatNamesAreReadInAnyCaseAndNothingElse) {
    for (AudioFormat format : AudioFormats) {
        EXPECT_EQ(parseAudioFormat(formatName(format)), format);
        std::string shouted = formatName(format);
        for (char& c : shouted) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        EXPECT_EQ(parseAudioFormat(shouted), format);
    }
    for (const char* bad : {"", "wave", "oga", "mp", "mp3 ", ".mp3", "vorbis"})
        EXPECT_FALSE(parseAudioFormat(bad).has_value()) << '"' << bad << '"';
    // --format wins over the name; without it, the name decides.
    RecordSettings settings;
    EXPECT_EQ(chosenFormat(settings, "x.flac"), AudioFormat::Flac);
    settings.format = AudioFormat::Mp3;
    EXPECT_EQ(chosenFormat(settings, "x.flac"), AudioFormat::Mp3);
}

// --version's line names every format, built or not, and a format that is
// not built is never taken for one whose encoder loads.
TEST(AudioFormats, TheBuildTellsWhatItRecords) {
    const std::string line = describeBuiltFormats();
    EXPECT_EQ(line.rfind("Records WAV", 0), 0U) << line;
    EXPECT_EQ(line.back(), '\n');
    const std::string::size_type without = line.find("; built without ");
    for (AudioFormat format : AudioFormats) {
        const std::string::size_type at = line.find(formatTitle(format));
        ASSERT_NE(at, std::string::npos) << formatTitle(format);
        EXPECT_EQ(formatBuilt(format), without == std::string::npos || at < without) << formatTitle(format);
        if (!formatBuilt(format)) {
            EXPECT_FALSE(encoderLoads(format));
        }
    }
    EXPECT_TRUE(encoderLoads(AudioFormat::Wav));
}

TEST(AudioTags, TitleAndCommentComeFromTheRun) {
    EXPECT_EQ(titleOfText("examples/practice.txt"), "practice");
    EXPECT_EQ(titleOfText("exam"), "exam");
    EXPECT_EQ(titleOfText("a.b/exam.2026.txt"), "exam.2026");
    EXPECT_EQ(titleOfText("C:\\tests\\exam.txt"), "exam");
    EXPECT_EQ(titleOfText(".txt"), ".txt");
    EXPECT_EQ(titleOfText("-"), "standard input");
    RecordSettings settings;
    settings.speed = {13, 18};
    EXPECT_EQ(commentOfSettings(settings), "13 wpm, characters at 18 wpm, 750 Hz");
}

// The file `format` gives for `text`; empty if it was refused or failed.
std::string encode(const std::string& text, const RecordSettings& settings, AudioFormat format,
                   const AudioTags& tags = {"exam", "a comment"}) {
    test::CapturedText file;
    OutputStream out(file.file());
    const SentText sent = test::sentTextOf(text);
    bool written = writeRecording(sent, settings, format, tags, out);
    std::string bytes = file.text();
    if (!written) bytes.clear();
    return bytes;
}

RecordSettings settingsOf(Speed speed, int rate) {
    RecordSettings settings;
    settings.speed = speed;
    settings.sampleRate = rate;
    settings.sampleRateGiven = true;
    return settings;
}

const char* const Text = "VVV CQ DE K1XYZ 5NN TU 73 <SK>";

// Lossless: every sample decoded is the WAV's, at rates in and out of the
// streamable subset (88201 Hz fits no frame header), and the stream says
// how many there are before its first frame.
TEST(FlacFile, HoldsTheWaveSamplesExactly) {
    if (!formatBuilt(AudioFormat::Flac)) GTEST_SKIP() << "built without FLAC";
#ifndef PLOR_TEST_FLAC
    GTEST_SKIP() << "no FLAC decoder";
#endif
    for (const RecordSettings& settings : {settingsOf({13, 15}, 22050), settingsOf({5, 18}, 8000),
                                           settingsOf({20, 20}, 8001), settingsOf({25, 25}, 88201)}) {
        SCOPED_TRACE(std::to_string(settings.sampleRate));
        const std::vector<std::int16_t> wave = test::samplesOf(test::recordToMemory(Text, settings));
        const test::DecodedAudio flac = test::decodeFlac(encode(Text, settings, AudioFormat::Flac));
        ASSERT_TRUE(flac.decoded);
        EXPECT_EQ(flac.sampleRate, settings.sampleRate);
        EXPECT_EQ(flac.declaredSamples, wave.size());
        EXPECT_TRUE(flac.samples == wave) << flac.samples.size() << " samples against " << wave.size();
    }
}

struct CodecCase {
    const char* name;
    AudioFormat format;
    test::DecodedAudio (*decode)(std::string_view);
    bool decoderBuilt;
};

#ifdef PLOR_TEST_FLAC
constexpr bool FlacDecoder = true;
#else
constexpr bool FlacDecoder = false;
#endif
#ifdef PLOR_TEST_VORBIS
constexpr bool VorbisDecoder = true;
#else
constexpr bool VorbisDecoder = false;
#endif
#ifdef PLOR_TEST_OPUS
constexpr bool OpusDecoder = true;
#else
constexpr bool OpusDecoder = false;
#endif
#ifdef PLOR_TEST_MP3
constexpr bool Mp3Decoder = true;
#else
constexpr bool Mp3Decoder = false;
#endif

class EncodedFormats : public testing::TestWithParam<CodecCase> {
protected:
    void SetUp() override {
        if (!formatBuilt(GetParam().format)) GTEST_SKIP() << "built without " << GetParam().name;
        if (!GetParam().decoderBuilt) GTEST_SKIP() << "no decoder of " << GetParam().name;
    }
};

// Read back by its own library, the file sends the text at its speeds (the
// test decoder knows only those), lasts as long as the WAV to within a few
// codec frames, and carries its tags, a title beyond ASCII included.
TEST_P(EncodedFormats, DecodeToTheTextWithItsTags) {
    const CodecCase& row = GetParam();
    for (const RecordSettings& settings : {settingsOf({13, 15}, 22050), settingsOf({20, 20}, 8000),
                                           settingsOf({5, 18}, 11025), settingsOf({25, 25}, 48000)}) {
        SCOPED_TRACE(std::to_string(settings.speed.overall) + " wpm at " + std::to_string(settings.sampleRate));
        const AudioTags tags{"Prüfung 13 wpm", commentOfSettings(settings)};
        const std::string file = encode(Text, settings, row.format, tags);
        const test::DecodedAudio audio = row.decode(file);
        ASSERT_TRUE(audio.decoded);
        // The prosign is one character, of no letter's code.
        const std::string codes = test::decodeMorseCodes(audio.samples, audio.sampleRate, settings.speed);
        EXPECT_EQ(test::decodeMorse(audio.samples, audio.sampleRate, settings.speed), "VVV CQ DE K1XYZ 5NN TU 73 #");
        EXPECT_EQ(codes.substr(codes.rfind(' ') + 1), "...-.-");
        const double seconds = static_cast<double>(audio.samples.size()) / audio.sampleRate;
        const double waveSeconds =
            static_cast<double>(test::recordingDataBytes(test::sentTextOf(Text), settings) / 2) / settings.sampleRate;
        EXPECT_NEAR(seconds, waveSeconds, 0.25);
        EXPECT_EQ(audio.tags.at("TITLE"), tags.title);
        EXPECT_EQ(audio.tags.at("COMMENT"), tags.comment);
        EXPECT_EQ(audio.tags.at("ENCODER"), "plor");
    }
}

// No date, no varying serial number: the same command, the same bytes.
TEST_P(EncodedFormats, AreTheSameBytesOnEveryRun) {
    const RecordSettings settings = settingsOf({13, 15}, 22050);
    const std::string first = encode(Text, settings, GetParam().format);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == encode(Text, settings, GetParam().format));
}

TEST_P(EncodedFormats, AFullDiskIsAFailedWrite) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    {
        OutputStream out(full);
        const SentText sent = test::sentTextOf(Text);
        EXPECT_FALSE(writeRecording(sent, settingsOf({20, 20}, 8000), GetParam().format, {"exam", ""}, out));
        EXPECT_TRUE(out.failed());
    }
    std::fclose(full);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EncodedFormats,
                         testing::Values(CodecCase{"FLAC", AudioFormat::Flac, test::decodeFlac, FlacDecoder},
                                         CodecCase{"Vorbis", AudioFormat::Ogg, test::decodeVorbis, VorbisDecoder},
                                         CodecCase{"Opus", AudioFormat::Opus, test::decodeOpus, OpusDecoder},
                                         CodecCase{"MP3", AudioFormat::Mp3, test::decodeMp3, Mp3Decoder}),
                         [](const testing::TestParamInfo<CodecCase>& param) { return std::string(param.param.name); });

// An MP3 is made at 11025 Hz unless the user gives a rate.
TEST(Mp3File, IsMadeAtElevenKilohertzUnlessTheRateIsGiven) {
    if (!formatBuilt(AudioFormat::Mp3) || !Mp3Decoder) GTEST_SKIP() << "no MP3 encoder or decoder";
    RecordSettings settings;
    EXPECT_EQ(recordingRate(settings, AudioFormat::Mp3), 11025);
    EXPECT_EQ(recordingRate(settings, AudioFormat::Ogg), 22050);
    EXPECT_EQ(test::decodeMp3(encode("E", settings, AudioFormat::Mp3)).sampleRate, 11025);
    settings.sampleRateGiven = true;
    EXPECT_EQ(test::decodeMp3(encode("E", settings, AudioFormat::Mp3)).sampleRate, 22050);
}

}  // namespace
}  // namespace plor
