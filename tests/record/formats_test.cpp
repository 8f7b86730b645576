// The containers: how the user names them, the rates and bit rates each
// holds and the encoding settled from the settings, FLAC's samples against
// the WAV's, each encoded format read back by its own library (the text it
// sends, its length, its tags, its peaks under loud conditions), an MP3's
// frames as settled, the same bytes on every run, and a failed write. A
// format this build does not write, or whose decoder the tests lack, is
// skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/audio_file.hpp"
#include "record/recording.hpp"
#include "support/record_codecs.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

struct NameCase {
    const char* output;
    AudioFormat format;
};

TEST(AudioFormats, OutputNamesChooseByTheirExtensionInAnyCase) {
    const NameCase cases[] = {
        {"exam.wav", AudioFormat::Wav},
        {"exam.flac", AudioFormat::Flac},
        {"exam.ogg", AudioFormat::Ogg},
        {"exam.oga", AudioFormat::Ogg},
        {"exam.opus", AudioFormat::Opus},
        {"exam.mp3", AudioFormat::Mp3},
        {"EXAM.MP3", AudioFormat::Mp3},
        {"a/b.Flac", AudioFormat::Flac},
        {"-", AudioFormat::Wav},
        {"exam", AudioFormat::Wav},
        {"exam.txt", AudioFormat::Wav},
        {"exam.mp3.txt", AudioFormat::Wav},
        {"exam.txt.mp3", AudioFormat::Mp3},
        {".mp3", AudioFormat::Wav},
        {"dir.mp3/exam", AudioFormat::Wav},
        {"dir\\exam.opus", AudioFormat::Opus},
        {"exam.", AudioFormat::Wav},
        {"exam.mp", AudioFormat::Wav},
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
    // Each extension OUTPUT's name may have is a name --format takes.
    EXPECT_EQ(parseAudioFormat("oga"), AudioFormat::Ogg);
    EXPECT_EQ(parseAudioFormat("OGA"), AudioFormat::Ogg);
    for (const char* bad : {"", "wave", "og", "mp", "mp3 ", ".mp3", "vorbis", "oga\n"})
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

// MP3 holds only MPEG audio's nine rates, which a message lists; the other
// formats hold every rate plor makes.
TEST(AudioFormats, Mp3HoldsOnlyTheRatesOfMpegAudio) {
    const struct {
        int rate;
        bool held;
    } mp3[] = {{8000, true},  {8001, false}, {11025, true},  {11024, false}, {12000, true},
               {16000, true}, {22050, true}, {24000, true},  {32000, true},  {37800, false},
               {44100, true}, {48000, true}, {88200, false}, {96000, false}};
    for (const auto& row : mp3) EXPECT_EQ(formatHoldsRate(AudioFormat::Mp3, row.rate), row.held) << row.rate;
    EXPECT_EQ(ratesOfFormat(AudioFormat::Mp3), "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000");
    for (AudioFormat format : {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg, AudioFormat::Opus}) {
        EXPECT_EQ(ratesOfFormat(format), "") << formatTitle(format);
        for (int rate : {MinSampleRate, 8001, 37800, MaxSampleRate})
            EXPECT_TRUE(formatHoldsRate(format, rate)) << formatTitle(format) << " " << rate;
    }
    // Every format's own rate is one it holds.
    for (AudioFormat format : AudioFormats)
        EXPECT_TRUE(formatHoldsRate(format, defaultSampleRate(format))) << formatTitle(format);
}

struct EncodingCase {
    const char* name;
    AudioFormat format;
    int rate;     // given with --rate; 0 for none
    int bitrate;  // given with --bitrate; 0 for none
    int expectedRate;
    int expectedKilobits;
    const char* told;  // the status line's words
};

// The rate and bit rate a recording is made at: the format's own unless
// given, and an MP3's bit rate the nearest that MPEG audio has at its rate
// (MPEG-1 from 32000 Hz has 32 to 320, the lower rates 8 to 160), the
// higher of two as near.
TEST(Encodings, AreSettledFromTheSettingsAndTheFormat) {
    const EncodingCase cases[] = {
        {"Wav", AudioFormat::Wav, 0, 0, 22050, 0, ""},
        {"WavAtItsRate", AudioFormat::Wav, 8000, 0, 8000, 0, ""},
        {"Flac", AudioFormat::Flac, 0, 0, 22050, 0, ""},
        {"Mp3", AudioFormat::Mp3, 0, 0, 11025, 24, "MP3 at 24 kbit/s"},
        {"Mp3AsAsked", AudioFormat::Mp3, 0, 16, 11025, 16, "MP3 at 16 kbit/s"},
        {"Mp3Mpeg1Least", AudioFormat::Mp3, 44100, 0, 44100, 32, "MP3 at 32 kbit/s"},
        {"Mp3Mpeg1Asked", AudioFormat::Mp3, 32000, 8, 32000, 32, "MP3 at 32 kbit/s"},
        {"Mp3Mpeg1Most", AudioFormat::Mp3, 48000, 320, 48000, 320, "MP3 at 320 kbit/s"},
        {"Mp3Mpeg1Nearest", AudioFormat::Mp3, 48000, 150, 48000, 160, "MP3 at 160 kbit/s"},
        {"Mp3Mpeg2Most", AudioFormat::Mp3, 22050, 320, 22050, 160, "MP3 at 160 kbit/s"},
        {"Mp3Mpeg25Most", AudioFormat::Mp3, 8000, 200, 8000, 64, "MP3 at 64 kbit/s"},
        {"Mp3Mpeg25Nearest", AudioFormat::Mp3, 11025, 60, 11025, 64, "MP3 at 64 kbit/s"},
        {"Mp3TieTakesTheHigher", AudioFormat::Mp3, 22050, 12, 22050, 16, "MP3 at 16 kbit/s"},
        {"Mp3Mpeg2Nearest", AudioFormat::Mp3, 16000, 140, 16000, 144, "MP3 at 144 kbit/s"},
        {"Opus", AudioFormat::Opus, 0, 0, 22050, 16, "Opus at 16 kbit/s"},
        {"OpusAsAsked", AudioFormat::Opus, 48000, 97, 48000, 97, "Opus at 97 kbit/s"},
        {"Vorbis", AudioFormat::Ogg, 0, 0, 22050, 0, "Ogg Vorbis at quality 10.0"},
    };
    for (const EncodingCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (!encoderLoads(row.format)) continue;
        RecordSettings settings;
        if (row.rate != 0) {
            settings.sampleRate = row.rate;
            settings.sampleRateGiven = true;
        }
        if (row.bitrate != 0) settings.bitrateKbps = row.bitrate;
        const Encoding encoding = chooseEncoding(row.format, settings);
        EXPECT_EQ(encoding.format, row.format);
        EXPECT_EQ(encoding.sampleRate, row.expectedRate);
        EXPECT_EQ(recordingRate(settings, row.format), row.expectedRate);
        EXPECT_EQ(encoding.kilobits, row.expectedKilobits);
        EXPECT_EQ(describeEncoding(encoding), row.told);
        // Clean, nothing needs headroom.
        EXPECT_EQ(encoding.gain, 1.0);
    }
}

// Noise or a second station bring the mix up to full scale: the lossy
// formats get it with headroom, the lossless ones as it is.
TEST(Encodings, LeaveHeadroomForALossyDecoderOfALoudMix) {
    RecordSettings noisy;
    noisy.band.noiseDb = 0;
    RecordSettings crowded;
    crowded.band.qrm = *parseQrm("300/10");
    RecordSettings faded;
    faded.band.fading = *parseFading("8");
    for (AudioFormat format : AudioFormats) {
        SCOPED_TRACE(formatTitle(format));
        if (!encoderLoads(format)) continue;
        for (const RecordSettings& settings : {noisy, crowded}) {
            const double gain = chooseEncoding(format, settings).gain;
            if (formatIsLossy(format)) {
                EXPECT_LT(gain, 1.0);
                EXPECT_GE(gain, 0.5);
            } else {
                EXPECT_EQ(gain, 1.0);
            }
        }
        // Fading only lowers the tone.
        EXPECT_EQ(chooseEncoding(format, faded).gain, 1.0);
    }
}

TEST(AudioTags, TitleAndCommentComeFromTheRun) {
    EXPECT_EQ(titleOfText("examples/practice.txt"), "practice");
    EXPECT_EQ(titleOfText("exam"), "exam");
    EXPECT_EQ(titleOfText("a.b/exam.2026.txt"), "exam.2026");
    EXPECT_EQ(titleOfText("C:\\tests\\exam.txt"), "exam");
    EXPECT_EQ(titleOfText(".txt"), ".txt");
    EXPECT_EQ(titleOfText("-"), "standard input");
    // A name that is not UTF-8 gives a title that is: each byte that begins
    // no valid sequence becomes U+FFFD, valid sequences stay.
    EXPECT_EQ(titleOfText("Pr\xFC"
                          "fung.txt"),
              "Pr\xEF\xBF\xBD"
              "fung");
    EXPECT_EQ(titleOfText("Pr\xC3\xBC"
                          "fung \xE2\x84\x96"
                          "7.txt"),
              "Pr\xC3\xBC"
              "fung \xE2\x84\x96"
              "7");
    RecordSettings settings;
    settings.speed = {13, 18};
    EXPECT_EQ(commentOfSettings(settings), "13 wpm, characters at 18 wpm, 750 Hz");
}

// Bytes that are not UTF-8, each a row: what stays and what is replaced.
TEST(AudioTags, ValidUtf8ReplacesEachByteThatBeginsNoSequence) {
    const std::string bad = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        std::string valid;
    } cases[] = {
        {"Ascii", "exam 13", "exam 13"},
        {"EveryLength", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        {"Latin1", "caf\xE9", "caf" + bad},
        {"LoneContinuation",
         "a\x80"
         "b",
         "a" + bad + "b"},
        {"CutAtTheEnd", "a\xE2\x82", "a" + bad + bad},
        {"Overlong", "\xC0\xAF\xE0\x80\xAF", bad + bad + bad + bad + bad},
        {"Surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"PastTheLast", "\xF4\x90\x80\x80\xF5", bad + bad + bad + bad + bad},
        {"ByteOrderMarkIsValid", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        {"ReplacementStays", bad, bad},
    };
    for (const auto& row : cases) EXPECT_EQ(validUtf8(row.bytes), row.valid) << row.name;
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

// The title of a text whose name is not UTF-8 reads back as valid UTF-8,
// as Vorbis comments and ID3 text frames must be.
TEST_P(EncodedFormats, TagANameThatIsNotUtf8AsValidUtf8) {
    const AudioTags tags{titleOfText("dir/\xC9preuve \xFC.txt"), "x"};
    const test::DecodedAudio audio =
        GetParam().decode(encode("E", settingsOf({20, 20}, 8000), GetParam().format, tags));
    ASSERT_TRUE(audio.decoded);
    EXPECT_EQ(audio.tags.at("TITLE"), "\xEF\xBF\xBDpreuve \xEF\xBF\xBD");
}

// With a loud second station or strong noise the mix reaches full scale;
// decoded, a lossy format keeps under it (its decoder would clip there, or
// soft-clip just below), and the text still decodes.
class LossyFormats : public EncodedFormats {};

TEST_P(LossyFormats, DecodeWithinFullScaleUnderLoudConditions) {
    const CodecCase& row = GetParam();
    ASSERT_TRUE(formatIsLossy(row.format));
    const char* const conditions[] = {"1000/10", "300/10", "-300/10", "noise -10", "noise 0"};
    for (const char* condition : conditions) {
        for (std::uint32_t seed : {1U, 2U}) {
            SCOPED_TRACE(std::string(condition) + " seed " + std::to_string(seed));
            RecordSettings settings = settingsOf({20, 20}, 22050);
            settings.band.seed = seed;
            if (std::string(condition).rfind("noise ", 0) == 0)
                settings.band.noiseDb = std::stoi(std::string(condition).substr(6));
            else
                settings.band.qrm = *parseQrm(condition);
            const test::DecodedAudio audio = row.decode(encode("PARIS PARIS", settings, row.format));
            ASSERT_TRUE(audio.decoded);
            int peak = 0;
            for (std::int16_t sample : audio.samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
            EXPECT_LT(peak, 31130) << "a peak of " << peak / 32768.0 << " of full scale";
        }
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

// The first MPEG audio frame of an MP3 file, after its ID3v2 tag: the rate
// and the bit rate it declares; zeros when there is none.
struct Mp3Frame {
    int rate = 0;
    int kilobits = 0;
};

Mp3Frame firstFrameOf(const std::string& file) {
    std::size_t at = 0;
    if (file.compare(0, 3, "ID3") == 0 && file.size() >= 10) {
        // Four bytes of seven bits each, after the tag's 10-byte header.
        std::size_t size = 0;
        for (std::size_t k = 6; k < 10; ++k) size = size << 7 | (static_cast<unsigned char>(file[k]) & 0x7F);
        at = 10 + size;
    }
    Mp3Frame frame;
    if (at + 4 > file.size()) return frame;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(file[at + k]); };
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || (byte(1) & 0x06) != 0x02) return frame;  // Layer III
    const int version = (byte(1) >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int bitrateIndex = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    static const int mpeg1Kilobits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2Kilobits[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int mpeg1Rates[] = {44100, 48000, 32000};
    if (bitrateIndex == 15 || rateIndex == 3 || version == 1) return frame;
    frame.kilobits = version == 3 ? mpeg1Kilobits[bitrateIndex] : mpeg2Kilobits[bitrateIndex];
    frame.rate = mpeg1Rates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    return frame;
}

// Every frame of the file is made at the rate and bit rate settled: LAME is
// told them as they are, and neither resamples nor picks another.
TEST(Mp3File, FramesCarryTheRateAndBitRateSettled) {
    if (!encoderLoads(AudioFormat::Mp3)) GTEST_SKIP() << "no MP3 encoder";
    const struct {
        int rate;
        int bitrate;  // 0 for none
        Mp3Frame expected;
    } cases[] = {
        {0, 0, {11025, 24}},      {8000, 8, {8000, 8}},      {12000, 160, {12000, 64}},
        {22050, 16, {22050, 16}}, {24000, 40, {24000, 40}},  {16000, 140, {16000, 144}},
        {32000, 0, {32000, 32}},  {44100, 100, {44100, 96}}, {48000, 320, {48000, 320}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.bitrate) + " kbit/s");
        RecordSettings settings;
        if (row.rate != 0) {
            settings.sampleRate = row.rate;
            settings.sampleRateGiven = true;
        }
        if (row.bitrate != 0) settings.bitrateKbps = row.bitrate;
        const Mp3Frame frame = firstFrameOf(encode("E", settings, AudioFormat::Mp3));
        EXPECT_EQ(frame.rate, row.expected.rate);
        EXPECT_EQ(frame.kilobits, row.expected.kilobits);
    }
}

// Vorbis has no bit rate of its own to set: one asked for becomes the
// quality whose nominal bit rate, by libvorbis, is nearest; a higher bit
// rate never gives a lower quality.
TEST(VorbisFile, ABitRateBecomesTheQualityOfTheNearestNominalBitRate) {
    if (!encoderLoads(AudioFormat::Ogg)) GTEST_SKIP() << "no Vorbis encoder";
    for (int rate : {8000, 22050, 44100}) {
        SCOPED_TRACE(rate);
        RecordSettings settings = settingsOf({13, 15}, rate);
        int last = -11;
        for (int kilobits = MinBitrateKbps; kilobits <= MaxBitrateKbps; kilobits += 8) {
            settings.bitrateKbps = kilobits;
            const Encoding encoding = chooseEncoding(AudioFormat::Ogg, settings);
            EXPECT_GE(encoding.vorbisQualityTenths, last) << kilobits;
            EXPECT_GE(encoding.vorbisQualityTenths, -10);
            EXPECT_LE(encoding.vorbisQualityTenths, 100);
            EXPECT_EQ(encoding.kilobits, 0);
            last = encoding.vorbisQualityTenths;
        }
        // Past its highest nominal bit rate, its best quality.
        EXPECT_EQ(last, 100);
    }
    // At 22050 Hz libvorbis names 16 kbit/s for quality -1, its lowest.
    RecordSettings settings = settingsOf({13, 15}, 22050);
    settings.bitrateKbps = 16;
    EXPECT_EQ(describeEncoding(chooseEncoding(AudioFormat::Ogg, settings)), "Ogg Vorbis at quality -1.0");
    // The file is made at that quality: a lower one, a smaller file.
    settings.bitrateKbps = 64;
    const std::size_t higher = encode(Text, settings, AudioFormat::Ogg).size();
    settings.bitrateKbps = 16;
    const std::size_t lower = encode(Text, settings, AudioFormat::Ogg).size();
    EXPECT_LT(lower, higher);
}

INSTANTIATE_TEST_SUITE_P(Codecs, LossyFormats,
                         testing::Values(CodecCase{"Vorbis", AudioFormat::Ogg, test::decodeVorbis, VorbisDecoder},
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
}  // namespace plor::record
