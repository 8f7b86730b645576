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
    EXPECT_NE(outcome.standardOutput.find(" minutes at 13 wpm, characters at 15 wpm.\n" + NormalEnd),
              std::string::npos)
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

INSTANTIATE_TEST_SUITE_P(
    Paths, CliRecordFailures,
    testing::Values(
        RecordFailureCase{"PastTheWaveLimit",
                          {"--record=1", "--rate=96000", "long.txt", "out.wav"},
                          "\nUnable to record input file, \"long.txt\"!\n"
                          "Its recording would pass the 4 GiB that a WAV file can hold.\n\n" +
                              AbnormalEnd}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Cli, RecordingGivesUnsentNotes) {
    writeFile(at("jo.txt"), "JO(ANN)");
    Outcome outcome = run({"--record=13", "-u", "jo.txt", "jo.wav"});
    EXPECT_EQ(outcome.standardError, "jo.txt:1:3: \"(\" is not sent\njo.txt:1:7: \")\" is not sent\n");
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
}  // namespace plor
