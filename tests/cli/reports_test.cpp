// Whole reports of the built program, byte for byte: to a file, replacing
// an older one, and on the console.
#include "support/cli_fixture.hpp"
#include "support/captured_text.hpp"

namespace plor {
namespace {

using namespace test;

// One row of the table below: the name labels the test, the text is what plor reads, and the
// golden file is compared with the report whole, so any change to the report's layout means
// updating these files too.
struct ReportCase {
    const char* name;
    const char* text;    // the exam text, a file of the source tree
    const char* golden;  // the report it must give, likewise
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReportCase; a failure then shows the case's name.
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

// The names become parts of test names, so each must be unique and hold just letters, digits and
// underscores. An empty text is a valid input: it has a golden report of its own and ends with
// status 0.
INSTANTIATE_TEST_SUITE_P(Texts, CliReports,
                         testing::Values(ReportCase{"Pangram", "examples/pangram.txt", "tests/golden/pangram.report"},
                                         ReportCase{"NowIsTheTime", "tests/data/now.txt", "tests/golden/now.report"},
                                         ReportCase{"Empty", "tests/data/empty.txt", "tests/golden/empty.report"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Cli, LongTextsKeepTheirTrueLengthAndTimes) {
    writeFile(at("long.txt"), std::string(100000, 'e'));
    ASSERT_EQ(run({"long.txt", "out.txt"}).exitStatus, 0);
    std::string report = readFile(at("out.txt"));
    // A line is labelled with the count of characters before it, 25 to a line: 1311 full lines
    // give 32775, the first label past 32767, the most a signed 16-bit count holds.
    EXPECT_NE(report.find("\n32775 EEEEEEEEEEEEEEEEEEEEEEEEE\n"), std::string::npos);
    // 100000 is a multiple of 25, so the last full line starts at 99975 and a line with a label
    // but no text follows it.
    EXPECT_NE(report.find("\n99975 EEEEEEEEEEEEEEEEEEEEEEEEE\n100000 \n\nThe following"), std::string::npos)
        << report.substr(report.size() - 300);
    // Five characters make a word: 100000 are 20000 words, thus 4000 minutes at 5 wpm, 20000 / 13
    // = 1538.46 and 20000 / 20 = 1000.
    EXPECT_NE(report.find("This test contains 100000 characters\n\n"
                          "This test lasts  4000.00 minutes at  5 wpm.\n"
                          "This test lasts  1538.46 minutes at 13 wpm.\n"
                          "This test lasts  1000.00 minutes at 20 wpm.\n"),
              std::string::npos);
}

TEST_F(Cli, ReportGoesToTheConsoleWithOneArgument) {
    writeFile(at("pangram.txt"), sourceFile("examples/pangram.txt"));
    Outcome outcome = run({"pangram.txt"}, Console::Terminal);
    std::string expected = sourceFile("tests/golden/pangram.report");
    EXPECT_EQ(outcome.console, expected) << test::firstDifference(expected, outcome.console);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

// The failure is told on standard output, which is apart from the console and still open after the
// hang-up.
TEST_F(Cli, ConsoleThatHangsUpIsAWriteFailure) {
    // Far more report than a terminal buffers, so plor is still writing.
    writeFile(at("long.txt"), std::string(2000000, 'e'));
    Outcome outcome = run({"long.txt"}, Console::HungUp);
    EXPECT_EQ(outcome.standardOutput, "\nUnable to write to console!\n\n" + AbnormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
}

// With three arguments neither extra name is taken as the output: the report goes to the console
// and no file is made.
TEST_F(Cli, ReportGoesToTheConsoleWithThreeArguments) {
    Outcome outcome = run({"now.txt", "a.txt", "b.txt"}, Console::Terminal);
    EXPECT_EQ(outcome.console, sourceFile("tests/golden/now.report"));
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_FALSE(fs::exists(at("a.txt")));
    EXPECT_FALSE(fs::exists(at("b.txt")));
}

}  // namespace
}  // namespace plor
