// --record from the command line: the WAV file or stream, the status line,
// and the failures a recording shares with the report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <thread>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 4; k-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

TEST_F(Cli, RecordingIsAWaveFileAndItsLengthIsTold) {
    Outcome outcome = run({"--record=13", "now.txt", "now.wav"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput.substr(0, 21), "This recording lasts ");
    EXPECT_NE(outcome.standardOutput.find(" minutes at 13 wpm, characters at 15 wpm.\n" + NormalEnd), std::string::npos)
        << outcome.standardOutput;
    std::string wave = readFile(at("now.wav"));
    ASSERT_GE(wave.size(), 44u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian32(wave, 4), wave.size() - 8);
    EXPECT_EQ(littleEndian32(wave, 40), wave.size() - 44);
    EXPECT_EQ(littleEndian32(wave, 24), 22050u);
}

// PARIS sent S times takes a minute at S wpm, whatever the character speed.
TEST_F(Cli, StatusLineGivesTheSendingTime) {
    std::string paris;
    for (int i = 0; i < 20; ++i) paris += "PARIS ";
    writeFile(at("paris.txt"), paris);
    Outcome outcome = run({"--record=20/25", "--rate=8000", "paris.txt", "paris.wav"});
    // The last word gap is not part of the sending time.
    EXPECT_EQ(outcome.standardOutput,
              "This recording lasts     0.99 minutes at 20 wpm, characters at 25 wpm.\n" + NormalEnd);
}

// A sending time of .995 minutes or more is told as the next whole minute:
// 375 Es at 60 wpm last 59.86 s.
TEST_F(Cli, StatusLineCarriesAFractionPastPoint995) {
    std::string text = "E";
    for (int i = 1; i < 375; ++i) text += " E";
    writeFile(at("es.txt"), text);
    Outcome outcome = run({"--record=60", "--rate=8000", "es.txt", "es.wav"});
    EXPECT_EQ(outcome.standardOutput,
              "This recording lasts     1.00 minutes at 60 wpm, characters at 60 wpm.\n" + NormalEnd);
}

TEST_F(Cli, RecordingToStandardOutputIsTheSameFile) {
    ASSERT_EQ(run({"--record=5/18", "--tone=600", "now.txt", "file.wav"}).exitStatus, 0);
    Outcome outcome = run({"--record", "5/18", "--tone", "600", "now.txt", "-"});
    EXPECT_EQ(outcome.standardOutput, readFile(at("file.wav")));
    EXPECT_NE(outcome.standardError.find("characters at 18 wpm.\n" + NormalEnd), std::string::npos);
    EXPECT_EQ(outcome.exitStatus, 0);

    test::Run how;
    how.arguments = {"--record=5/18", "--tone=600", "-", "-"};
    how.standardInput = NowText;
    EXPECT_EQ(run(how).standardOutput, readFile(at("file.wav")));
}

// The formats this plor records, from the line --version gives.
std::string builtFormats(Cli& cli) {
    const std::string version = cli.run({"--version"}).standardOutput;
    std::string::size_type from = version.find("Records ");
    return version.substr(from, version.find_first_of(";.", from) - from);
}

struct RecordFailureCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardOutput;
};

void PrintTo(const RecordFailureCase& c, std::ostream* os) { *os << c.name; }

class CliRecordFailures : public Cli, public testing::WithParamInterface<RecordFailureCase> {};

TEST_P(CliRecordFailures, AreToldAndLeaveTheInputAlone) {
    const RecordFailureCase& c = GetParam();
    // A text whose recording at 1 wpm and 96 kHz would pass 4 GiB.
    std::string paris;
    for (int i = 0; i < 400; ++i) paris += "PARIS ";
    writeFile(at("long.txt"), paris);
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("now.txt")), NowText);
    EXPECT_FALSE(fs::exists(at("out.wav")));
}

INSTANTIATE_TEST_SUITE_P(Paths, CliRecordFailures,
                         testing::Values(RecordFailureCase{
                             "PastTheWaveLimit",
                             {"--record=1", "--rate=96000", "long.txt", "out.wav"},
                             "\nUnable to record input file, \"long.txt\"!\n"
                             "Its recording would pass the 4 GiB that a WAV file can hold.\n\n" +
                                 AbnormalEnd}),
                         [](const auto& param) { return std::string(param.param.name); });

// Past the most sent characters a recording keeps, a WAV would pass 4 GiB
// at any settings, and so it says; an encoded format, which has no such
// limit, is refused for the characters.
TEST_F(Cli, ATextPastTheMostCharactersIsRefused) {
    writeFile(at("huge.txt"), std::string((std::size_t{1} << 23) + 1, 'E'));
    Outcome wave = run({"--record=60", "--rate=8000", "huge.txt", "out.wav"});
    EXPECT_EQ(wave.exitStatus, 1);
    EXPECT_EQ(wave.standardOutput,
              "\nUnable to record input file, \"huge.txt\"!\n"
              "Its recording would pass the 4 GiB that a WAV file can hold.\n\n" +
                  AbnormalEnd);
    if (builtFormats(*this).find("FLAC") == std::string::npos) GTEST_SKIP() << "built without FLAC";
    Outcome flac = run({"--record=60", "huge.txt", "out.flac"});
    EXPECT_EQ(flac.exitStatus, 1);
    EXPECT_EQ(flac.standardOutput,
              "\nUnable to record input file, \"huge.txt\"!\n"
              "It holds more than 8388608 sent characters.\n\n" +
                  AbnormalEnd);
    EXPECT_FALSE(fs::exists(at("out.wav")));
    EXPECT_FALSE(fs::exists(at("out.flac")));
}

TEST_F(Cli, RecordingGivesUnsentNotes) {
    writeFile(at("jo.txt"), "JO(ANN)");
    Outcome outcome = run({"--record=13", "-u", "jo.txt", "jo.wav"});
    EXPECT_EQ(outcome.standardError, "jo.txt:1:3: \"(\" is not sent\njo.txt:1:7: \")\" is not sent\n");
    EXPECT_EQ(outcome.exitStatus, 0);
}

struct FormatCase {
    const char* name;
    std::vector<std::string> arguments;  // before the files
    const char* output;
    const char* title;   // as --version names the format
    std::string magic;   // the file's first bytes
    std::string marker;  // bytes found within its first page
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// plor --record=20 with `options`, of the text now.txt to `output`.
Outcome recordNowAt20(Cli& cli, const std::vector<std::string>& options, const char* output) {
    test::Run how;
    how.arguments = {"--record=20"};
    how.arguments.insert(how.arguments.end(), options.begin(), options.end());
    how.arguments.push_back("now.txt");
    how.arguments.push_back(output);
    return cli.run(how);
}

class CliFormats : public Cli, public testing::WithParamInterface<FormatCase> {};

// --format decides; without it, OUTPUT's extension in any case; any other
// name, and standard output, are WAV.
TEST_P(CliFormats, AreChosenByTheOptionOrTheExtension) {
    const FormatCase& c = GetParam();
    if (builtFormats(*this).find(c.title) == std::string::npos) GTEST_SKIP() << "built without " << c.title;
    Outcome outcome = recordNowAt20(*this, c.arguments, c.output);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput << outcome.standardError;
    const std::string file = std::string(c.output) == "-" ? outcome.standardOutput : readFile(at(c.output));
    EXPECT_EQ(file.substr(0, c.magic.size()), c.magic);
    EXPECT_NE(file.substr(0, 4096).find(c.marker), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliFormats,
    testing::Values(FormatCase{"Wav", {}, "out.wav", "WAV", "RIFF", "WAVEfmt "},
                    FormatCase{"OtherName", {}, "out.txt", "WAV", "RIFF", "WAVEfmt "},
                    FormatCase{"StandardOutput", {}, "-", "WAV", "RIFF", "WAVEfmt "},
                    FormatCase{"Flac", {}, "out.flac", "FLAC", "fLaC", "TITLE=now"},
                    FormatCase{"Ogg", {}, "out.ogg", "Ogg Vorbis", "OggS", "vorbis"},
                    FormatCase{"Oga", {}, "out.OGA", "Ogg Vorbis", "OggS", "vorbis"},
                    FormatCase{"Opus", {}, "out.opus", "Opus", "OggS", "OpusHead"},
                    FormatCase{"Mp3", {}, "OUT.Mp3", "MP3", "ID3", "TIT2"},
                    FormatCase{"OptionOverName", {"--format=flac"}, "out.wav", "FLAC", "fLaC", "ENCODER=plor"},
                    FormatCase{"OptionToStandardOutput",
                               {"--format", "OPUS"},
                               "-",
                               "Opus",
                               "OggS",
                               "COMMENT=20 wpm, characters at 20 wpm, 750 Hz"},
                    FormatCase{"WavOverName", {"--format=wav"}, "out.mp3", "WAV", "RIFF", "data"},
                    FormatCase{"OgaAsTheExtensionIs", {"--format=oga"}, "out.bin", "Ogg Vorbis", "OggS", "vorbis"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Cli, FormatErrorsAreMistakesOfTheCommandLine) {
    Outcome bad = run({"--record=13", "--format=aiff", "now.txt", "out.aiff"});
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_EQ(bad.standardOutput,
              optionError("invalid value 'aiff' for option '--format': NAME is wav, flac, ogg (or oga), opus or mp3"));
    Outcome alone = run({"--format=mp3", "now.txt", "out.mp3"});
    EXPECT_EQ(alone.exitStatus, 2);
    EXPECT_EQ(alone.standardOutput, optionError("'--format' needs '--record'"));
    EXPECT_FALSE(fs::exists(at("out.mp3")));
    EXPECT_FALSE(fs::exists(at("out.aiff")));
}

struct EncodingLineCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* output;
    const char* format;  // its title, as --version names it
    std::string ending;  // of the length line
};

void PrintTo(const EncodingLineCase& c, std::ostream* os) { *os << c.name; }

class CliEncodingLine : public Cli, public testing::WithParamInterface<EncodingLineCase> {};

// The length line says the bit rate a lossy file was made at, which a rate
// of MPEG-1 raises to 32 kbit/s at least; a lossless one says nothing more.
TEST_P(CliEncodingLine, SaysTheBitRateUsed) {
    const EncodingLineCase& c = GetParam();
    if (builtFormats(*this).find(c.format) == std::string::npos) GTEST_SKIP() << "built without " << c.format;
    Outcome outcome = recordNowAt20(*this, c.arguments, c.output);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
    EXPECT_NE(outcome.standardOutput.find(" minutes at 20 wpm, characters at 20 wpm" + c.ending + "\n" + NormalEnd),
              std::string::npos)
        << outcome.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CliEncodingLine,
    testing::Values(EncodingLineCase{"Wav", {}, "out.wav", "WAV", "."},
                    EncodingLineCase{"Flac", {}, "out.flac", "FLAC", "."},
                    EncodingLineCase{"Mp3", {}, "out.mp3", "MP3", ", as MP3 at 24 kbit/s."},
                    EncodingLineCase{"Mp3AtMpeg1Rate", {"--rate=44100"}, "out.mp3", "MP3", ", as MP3 at 32 kbit/s."},
                    EncodingLineCase{
                        "Mp3Nearest", {"--bitrate=150", "--rate=48000"}, "out.mp3", "MP3", ", as MP3 at 160 kbit/s."},
                    EncodingLineCase{"Opus", {"--bitrate=40"}, "out.opus", "Opus", ", as Opus at 40 kbit/s."},
                    EncodingLineCase{"Vorbis", {}, "out.ogg", "Ogg Vorbis", ", as Ogg Vorbis at quality 10.0."}),
    [](const auto& param) { return std::string(param.param.name); });

// A rate MP3 cannot hold is refused with the rates it can, never
// resampled; a bit rate for a lossless format, or out of its range, is
// refused too; nothing is written.
TEST_F(Cli, RatesAndBitRatesAFormatCannotHoldAreRefused) {
    const std::string mp3Rates = "8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000";
    const struct {
        std::vector<std::string> arguments;
        const char* format;
        std::string message;
    } cases[] = {
        {{"--rate=8001", "out.mp3"}, "MP3", "invalid value '8001' for option '--rate' with MP3: HZ is " + mp3Rates},
        {{"--rate=96000", "out.mp3"}, "MP3", "invalid value '96000' for option '--rate' with MP3: HZ is " + mp3Rates},
        {{"--bitrate=64", "out.flac"},
         "FLAC",
         "'--bitrate' is for the lossy formats, Ogg Vorbis, Opus and MP3: FLAC takes none"},
        {{"--bitrate=64", "out.wav"},
         "WAV",
         "'--bitrate' is for the lossy formats, Ogg Vorbis, Opus and MP3: WAV takes none"},
        {{"--bitrate=7", "out.mp3"},
         "WAV",
         "invalid value '7' for option '--bitrate': KBPS is a whole number with 8 <= KBPS <= 320"},
        {{"--bitrate=321", "out.opus"},
         "WAV",
         "invalid value '321' for option '--bitrate': KBPS is a whole number with 8 <= KBPS <= 320"},
    };
    const std::string built = builtFormats(*this);
    for (const auto& c : cases) {
        if (built.find(c.format) == std::string::npos) continue;
        std::vector<std::string> arguments = {"--record=13", c.arguments[0], "now.txt", c.arguments[1]};
        test::Run how;
        how.arguments = arguments;
        Outcome outcome = run(how);
        EXPECT_EQ(outcome.exitStatus, 2) << c.message;
        EXPECT_EQ(outcome.standardOutput, optionError(c.message));
        EXPECT_FALSE(fs::exists(at(c.arguments[1])));
    }
    Outcome alone = run({"--bitrate=32", "now.txt", "out.txt"});
    EXPECT_EQ(alone.exitStatus, 2);
    EXPECT_EQ(alone.standardOutput, optionError("'--bitrate' needs '--record'"));
}

// A format this build was made without is a mistake of the command line,
// and nothing is written; skipped where every format is built.
TEST_F(Cli, AFormatNotBuiltIsRefused) {
    const struct {
        const char* title;
        const char* output;
    } formats[] = {{"FLAC", "out.flac"}, {"Ogg Vorbis", "out.ogg"}, {"Opus", "out.opus"}, {"MP3", "out.mp3"}};
    const std::string built = builtFormats(*this);
    int refused = 0;
    for (const auto& format : formats) {
        if (built.find(format.title) != std::string::npos) continue;
        ++refused;
        Outcome outcome = run({"--record=13", "now.txt", format.output});
        EXPECT_EQ(outcome.exitStatus, 2);
        EXPECT_EQ(outcome.standardOutput, optionError(std::string("this plor was built without ") + format.title +
                                                      ", so it cannot record in it (see 'plor --version')"));
        EXPECT_FALSE(fs::exists(at(format.output)));
    }
    if (refused == 0) GTEST_SKIP() << "every format is built";
}

TEST_F(Cli, VersionTellsTheFormatsRecorded) {
    const std::string version = run({"--version"}).standardOutput;
    EXPECT_NE(version.find("\nRecords WAV"), std::string::npos) << version;
    EXPECT_EQ(version.back(), '\n');
}

struct UnsentCountCase {
    const char* text;
    std::string line;  // before the length line
};

class CliUnsentCount : public Cli, public testing::WithParamInterface<UnsentCountCase> {};

// One line tells how many characters are not sent, the brackets of a
// prosign aside; --unsent gives the notes instead, and no count.
TEST_P(CliUnsentCount, IsToldBeforeTheLength) {
    writeFile(at("p.txt"), GetParam().text);
    Outcome outcome = run({"--record=20", "p.txt", "p.wav"});
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string::size_type length = outcome.standardOutput.find("This recording lasts ");
    ASSERT_NE(length, std::string::npos);
    EXPECT_EQ(outcome.standardOutput.substr(0, length), GetParam().line);
    test::Run how;
    how.arguments = {"--record=20", "--unsent", "p.txt", "p.wav"};
    Outcome noted = run(how);
    EXPECT_EQ(noted.standardOutput.find("--unsent shows where"), std::string::npos);
    // The notes, as the other jobs give them, name a prosign's brackets too.
    if (!GetParam().line.empty()) {
        EXPECT_NE(noted.standardError.find("\" is not sent\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CliUnsentCount,
    testing::Values(UnsentCountCase{"CQ DE K1XYZ <SK>", ""},
                    UnsentCountCase{"CQ = K1XYZ", "1 character of p.txt is not sent; --unsent shows where\n"},
                    UnsentCountCase{"JO(ANN) <SK> \xc3\xa9 <<AR>> <S K>",
                                    "7 characters of p.txt are not sent; --unsent shows where\n"}));

// With the recording on standard output, the count goes with the other
// status messages, to standard error.
TEST_F(Cli, UnsentCountFollowsTheStatusMessages) {
    writeFile(at("p.txt"), "A=B");
    test::Run how;
    how.arguments = {"--record=20", "p.txt", "-"};
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.standardError.substr(0, 55), "1 character of p.txt is not sent; --unsent shows where\n");
    EXPECT_EQ(outcome.standardOutput.substr(0, 4), "RIFF");
}

}  // namespace
}  // namespace plor
