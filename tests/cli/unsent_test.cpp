// --unsent from the command line: the notes on standard error, the report
// unchanged, at most a hundred notes for a binary file.
#include <random>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

TEST_F(Cli, UnsentNotesGoToStandardErrorAndLeaveTheReportAlone) {
    // Columns count characters, not bytes: the two bytes of \xc3\xbc take column 2 alone, so the
    // "!" after 1972 is at column 13, not 14. A byte that is no valid UTF-8, \xff, takes one
    // column too and is shown escaped. Spaces and the CR LF must give no note.
    writeFile(at("text.txt"), "M\xc3\xbcnchen 1972!\r\nJO(ANN) \xff =\xe2\x82\xac\n");
    // The run without the option makes the report that both spellings of it must reproduce.
    ASSERT_EQ(run({"text.txt", "plain.txt"}).exitStatus, 0);
    for (const char* option : {"-u", "--unsent"}) {
        Outcome outcome = run({option, "text.txt", "out.txt"});
        EXPECT_EQ(outcome.standardError,
                  "text.txt:1:2: \"\xc3\xbc\" is not sent\n"
                  "text.txt:1:13: \"!\" is not sent\n"
                  "text.txt:2:3: \"(\" is not sent\n"
                  "text.txt:2:7: \")\" is not sent\n"
                  "text.txt:2:9: \"\\xFF\" is not sent\n"
                  "text.txt:2:11: \"=\" is not sent\n"
                  "text.txt:2:12: \"\xe2\x82\xac\" is not sent\n")
            << option;
        EXPECT_EQ(outcome.standardOutput, NormalEnd);
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(readFile(at("out.txt")), readFile(at("plain.txt")));
    }
}

TEST_F(Cli, BinaryFileGivesAHundredNotesAndACount) {
    std::string bytes(100000, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& b : bytes) b = static_cast<char>(random() % 256);
    writeFile(at("binary.bin"), bytes);
    Outcome outcome = run({"-u", "binary.bin", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    std::size_t lines = 0, at = 0;
    std::string last;
    // Only lines ended by a newline are counted, and last keeps the final one. The local at hides
    // the fixture's at() from its declaration on.
    for (std::size_t end; (end = outcome.standardError.find('\n', at)) != std::string::npos; at = end + 1) {
        ++lines;
        last = outcome.standardError.substr(at, end - at);
    }
    // A hundred notes and the closing count.
    EXPECT_EQ(lines, 101u);
    // The count names no position: a space follows the colon, where a note such as
    // "binary.bin:1:2: " has its line number.
    EXPECT_EQ(last.rfind("binary.bin: ", 0), 0u) << last;
    EXPECT_NE(last.find(" more characters are not sent"), std::string::npos) << last;
}

TEST_F(Cli, UnsentNotesOnStandardInputNameIt) {
    test::Run how;
    how.arguments = {"-u", "-", "out.txt"};
    how.standardInput = "a+b";
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.standardError, "-:1:2: \"+\" is not sent\n");
    EXPECT_EQ(outcome.exitStatus, 0);
}

// Notes that cannot be written are a failure, told as one: the status never
// claims the normal end of a run whose notes were lost.
class CliLostNotes : public Cli, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CliLostNotes, EndAbnormally) {
    writeFile(at("plus.txt"), "a+b 73\n");
    test::Run how;
    // Every write to /dev/full fails as on a full disk, though the stream is open. The last "sh"
    // becomes $0, so "$@" holds the whole command, and exec makes the exit status plor's own.
    how.wrapper = {"sh", "-c", "exec \"$@\" 2>/dev/full", "sh"};
    how.arguments = GetParam();
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.standardOutput, "\nUnable to write the notes on unsent characters!\n\n" + AbnormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
}

// The "+" in plus.txt is what calls for a note; in the grading job that file is the copy, not the
// text.
INSTANTIATE_TEST_SUITE_P(Jobs, CliLostNotes,
                         testing::Values(std::vector<std::string>{"-u", "plus.txt", "out.file"},
                                         std::vector<std::string>{"-u", "--record=20", "plus.txt", "out.file"},
                                         std::vector<std::string>{"-u", "--grade=plus.txt", "now.txt", "out.file"}));

}  // namespace
}  // namespace plor
