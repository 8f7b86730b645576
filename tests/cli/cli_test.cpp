// plor as a user runs it: the built program, its arguments, the files it
// reads and writes, its console, its messages and its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/report_capture.hpp"
#include "support/run_plor.hpp"

namespace plor {
namespace {

namespace fs = std::filesystem;
using test::Console;
using test::Outcome;
using test::runPlor;
using test::StandardOutput;

// A file that is missing or can't be opened reads as an empty string, just as an empty file does,
// so a test that needs to tell the two apart must check existence itself. Binary mode keeps the
// bytes as they are on disk, which the byte-for-byte comparisons depend on.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before a test goes on to start plor. An existing file is replaced.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string sourceFile(const std::string& relative) {
    return readFile(fs::path(PLOR_SOURCE_DIR) / relative);
}

// Compared with the whole of the standard output, so each blank line counts, and so does the space
// after "appears".
const std::string Usage =
    "\nusage:\n    plor input-filename [output-filename]\n"
    "\n   if output-filename is omitted display appears \n"
    "   on the screen.\n\n";
const std::string NormalEnd = "\n\nzelk:  normal termination.\n";
const std::string AbnormalEnd = "zelk:  abnormal termination.\n";
// The part of a report that goes out before any character of the input: the title, the column
// ruler and the first row's label.
const std::string ReportHead =
    "- ORSENTIK ver 2.0,  04/15/89 -\n\n      ....5...10...15...20...25\n    0 ";
// Serves both as input and as the reference that shows a run left its input alone.
const std::string NowText = "NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n";

// The name goes in exactly as given, so callers pass the argument as typed and not a resolved
// path.
std::string failure(const std::string& what, const std::string& name) {
    return "\nUnable to " + what + ", \"" + name + "\"!\n\n" + AbnormalEnd;
}
const std::string ConsoleFailure = "\nUnable to open console for output!\n\n" + AbnormalEnd;

// A fresh directory for each test, holding the NOW IS THE TIME text as now.txt.
class Cli : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plor-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in the string it is given, hence the writable buffer, and
        // `pattern` holds the real directory name afterwards. A failure here is fatal to SetUp, so
        // the test body doesn't run.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        writeFile(dir_ / "now.txt", NowText);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Tests give file names relative to the fixture's directory, which goes along with each call.
    // By default there is no console, and standard output is collected for comparison.
    Outcome run(const std::vector<std::string>& arguments, Console console = Console::Absent,
                StandardOutput out = StandardOutput::Collected) {
        return runPlor(arguments, dir_.string(), console, out);
    }
    fs::path at(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
};

struct MessageCase {
    const char* name;
    // Prepares the directory before the run, after the fixture has written now.txt; null when the
    // case needs nothing more.
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> arguments;
    std::string standardOutput;
    int exitStatus;
    std::vector<std::string> neverCreated;  // files the run must not create
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. A failed case is then shown by its name.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class CliMessages : public Cli, public testing::WithParamInterface<MessageCase> {};

TEST_P(CliMessages, TellTheOutcomeAndTouchNoOtherFile) {
    const MessageCase& c = GetParam();
    if (c.setUp) c.setUp(dir_);
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    for (const std::string& name : c.neverCreated) EXPECT_FALSE(fs::exists(at(name))) << name;
    // Checked after each case, whatever its outcome: no run may alter the input text.
    EXPECT_EQ(readFile(at("now.txt")), NowText);
}

// The cases fail at different stages. /proc/self/mem can be opened, but reading it from address
// zero fails; /dev/full can be opened, but writes to it report a full disk. So these two reach the
// read and write messages where an absent file stops at opening. "%s%n%x.txt" would come out
// changed if a name were ever used as a format string. The last argument turns each name into part
// of the test's name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, CliMessages,
    testing::Values(
        MessageCase{"NoArgumentShowsUsage", nullptr, {}, Usage, 2, {}},
        MessageCase{"MissingInputIsNamedAsTyped",
                    nullptr,
                    {"absent.txt", "out.txt"},
                    failure("open input file", "absent.txt"),
                    1,
                    {"out.txt"}},
        MessageCase{"NamesArePrintedNotInterpreted",
                    nullptr,
                    {"%s%n%x.txt", "out.txt"},
                    failure("open input file", "%s%n%x.txt"),
                    1,
                    {"out.txt"}},
        MessageCase{"DirectoryIsNoInput",
                    [](const fs::path& dir) { fs::create_directory(dir / "texts"); },
                    {"texts", "out.txt"},
                    failure("open input file", "texts"),
                    1,
                    {"out.txt"}},
        MessageCase{"OutputInMissingDirectory",
                    nullptr,
                    {"now.txt", "nodir/out.txt"},
                    failure("open output file", "nodir/out.txt"),
                    1,
                    {"nodir"}},
        MessageCase{"OneArgumentWithoutAConsole", nullptr, {"now.txt"}, ConsoleFailure, 1, {}},
        MessageCase{"ThreeArgumentsUseTheConsole",
                    nullptr,
                    {"now.txt", "a.txt", "b.txt"},
                    ConsoleFailure,
                    1,
                    {"a.txt", "b.txt"}},
        MessageCase{"UnreadableInputStopsTheRun",
                    nullptr,
                    {"/proc/self/mem", "out.txt"},
                    failure("read input file", "/proc/self/mem"),
                    1,
                    {}},
        MessageCase{"FullDiskIsAFailure",
                    nullptr,
                    {"now.txt", "/dev/full"},
                    failure("write output file", "/dev/full"),
                    1,
                    {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Opening the output would empty it, so the input has to be refused first. The table's directory
// case shows only that no new report appears.
TEST_F(Cli, DirectoryAsInputLeavesAnExistingReportAlone) {
    fs::create_directory(at("texts"));
    writeFile(at("out.txt"), "keep me");
    EXPECT_EQ(run({"texts", "out.txt"}).exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), "keep me");
}

TEST_F(Cli, UnreadableInputKeepsTheReportWrittenSoFar) {
    // The input opens and only its first read fails, by which time the head is on its way out. The
    // report must be kept with that head and not removed.
    Outcome outcome = run({"/proc/self/mem", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), ReportHead);
}

struct ReportCase {
    const char* name;
    // Both paths are relative to the source tree and read through sourceFile.
    const char* text;    // the exam text, a file of the source tree
    const char* golden;  // the report it must give, likewise
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CliReports : public Cli, public testing::WithParamInterface<ReportCase> {};

TEST_P(CliReports, MatchTheGoldenReportByteForByte) {
    const ReportCase& c = GetParam();
    writeFile(at("text"), sourceFile(c.text));
    // An older, longer report of the same name must be replaced, not overlaid.
    writeFile(at("out.txt"), std::string(100000, 'x'));
    Outcome outcome = run({"text", "out.txt"});
    std::string expected = sourceFile(c.golden);
    std::string report = readFile(at("out.txt"));
    EXPECT_EQ(report, expected) << test::firstDifference(expected, report);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CliReports,
    testing::Values(ReportCase{"Pangram", "examples/pangram.txt", "tests/golden/pangram.report"},
                    ReportCase{"NowIsTheTime", "tests/data/now.txt", "tests/golden/now.report"},
                    ReportCase{"Empty", "tests/data/empty.txt", "tests/golden/empty.report"}),
    [](const auto& param) { return std::string(param.param.name); });

// The output must never be the input, under whatever name it reaches plor.
class CliSameFile : public Cli, public testing::WithParamInterface<const char*> {};

TEST_P(CliSameFile, IsRefusedAndTheInputIsUntouched) {
    // "sub/../now.txt" resolves only if sub exists.
    fs::create_directory(at("sub"));
    // A hard link shares the file but no part of its path, so comparing names, even resolved ones,
    // would not catch it.
    fs::create_hard_link(at("now.txt"), at("hard.txt"));
    fs::create_symlink("now.txt", at("soft.txt"));
    Outcome outcome = run({"now.txt", GetParam()});
    EXPECT_EQ(outcome.standardOutput, failure("open output file", GetParam()));
    EXPECT_EQ(outcome.exitStatus, 1);
    // An output opened before the check would have been truncated, leaving this empty.
    EXPECT_EQ(readFile(at("now.txt")), NowText);
}

INSTANTIATE_TEST_SUITE_P(Names, CliSameFile,
                         testing::Values("now.txt", "./now.txt", "sub/../now.txt", "hard.txt",
                                         "soft.txt"));

TEST_F(Cli, LongTextsKeepTheirTrueLengthAndTimes) {
    writeFile(at("long.txt"), std::string(100000, 'e'));
    ASSERT_EQ(run({"long.txt", "out.txt"}).exitStatus, 0);
    std::string report = readFile(at("out.txt"));
    // Rows hold 25 characters, and 32775 = 1311 * 25 is the first row label above 32767, where a
    // signed 16-bit count would have wrapped.
    EXPECT_NE(report.find("\n32775 EEEEEEEEEEEEEEEEEEEEEEEEE\n"), std::string::npos);
    // 100000 is a multiple of 25, so the last full row starts at 99975 and an empty row labelled
    // 100000 follows.
    EXPECT_NE(report.find("\n99975 EEEEEEEEEEEEEEEEEEEEEEEEE\n100000 \n\nThe following"), std::string::npos)
        << report.substr(report.size() - 300);
    // At five characters a word this is 20000 words: 20000 / 5 = 4000 minutes, 20000 / 13 =
    // 1538.46 and 20000 / 20 = 1000.
    EXPECT_NE(report.find("This test contains 100000 characters\n\n"
                          "This test lasts  4000.00 minutes at  5 wpm.\n"
                          "This test lasts  1538.46 minutes at 13 wpm.\n"
                          "This test lasts  1000.00 minutes at 20 wpm.\n"),
              std::string::npos);
}

TEST_F(Cli, UndeliveredStatusMessageIsAFailure) {
    Outcome normal = run({"now.txt", "out.txt"}, Console::Absent, StandardOutput::Full);
    EXPECT_EQ(normal.exitStatus, 1);
    // The report itself is complete; only the closing message was lost, and that alone turns the
    // status to 1.
    EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report"));
    // The usage text normally exits with 2, but failing to deliver it takes precedence.
    EXPECT_EQ(run({}, Console::Absent, StandardOutput::Full).exitStatus, 1);
}

TEST_F(Cli, ReportGoesToTheConsoleWithOneArgument) {
    writeFile(at("pangram.txt"), sourceFile("examples/pangram.txt"));
    Outcome outcome = run({"pangram.txt"}, Console::Terminal);
    std::string expected = sourceFile("tests/golden/pangram.report");
    // The console gets the report and nothing else; the closing message stays on standard output.
    EXPECT_EQ(outcome.console, expected) << test::firstDifference(expected, outcome.console);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST_F(Cli, ConsoleThatHangsUpIsAWriteFailure) {
    // Far more report than a terminal buffers, so plor is still writing.
    writeFile(at("long.txt"), std::string(2000000, 'e'));
    Outcome outcome = run({"long.txt"}, Console::HungUp);
    // Unlike the messages built by failure(), this one names no file.
    EXPECT_EQ(outcome.standardOutput, "\nUnable to write to console!\n\n" + AbnormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(Cli, ReportGoesToTheConsoleWithThreeArguments) {
    Outcome outcome = run({"now.txt", "a.txt", "b.txt"}, Console::Terminal);
    EXPECT_EQ(outcome.console, sourceFile("tests/golden/now.report"));
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    // With three arguments neither extra name is taken as the output.
    EXPECT_FALSE(fs::exists(at("a.txt")));
    EXPECT_FALSE(fs::exists(at("b.txt")));
}

}  // namespace
}  // namespace plor
