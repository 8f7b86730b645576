// Standard input and output as the text and the report: through pipes in
// either direction the report is byte for byte the file-to-file report, and
// the status messages keep out of it.
#include "support/cli_fixture.hpp"
#include "support/captured_text.hpp"

namespace plor {
namespace {

using namespace test;

struct PipeCase {
    const char* name;
    std::vector<std::string> arguments;
    bool textOnStandardInput;
    bool reportOnStandardOutput;
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class CliPipes : public Cli, public testing::WithParamInterface<PipeCase> {};

TEST_P(CliPipes, GiveTheFileToFileReport) {
    const PipeCase& c = GetParam();
    // A text with everything a pipe must pass untouched: CR LF, ^Z, NUL,
    // high bytes, and more than one read block.
    std::string text = sourceFile("examples/practice.txt") + "\r\n\x1a" + std::string(1, '\0') + "\xff\xe1 end\n";
    while (text.size() < 200000) text += text;
    writeFile(at("text.txt"), text);
    ASSERT_EQ(run({"text.txt", "expected.txt"}).exitStatus, 0);
    const std::string expected = readFile(at("expected.txt"));

    test::Run how;
    how.arguments = c.arguments;
    if (c.textOnStandardInput) how.standardInput = text;
    Outcome outcome = run(how);
    std::string report = c.reportOnStandardOutput ? outcome.standardOutput : readFile(at("out.txt"));
    EXPECT_EQ(report, expected) << firstDifference(expected, report);
    EXPECT_EQ(c.reportOnStandardOutput ? outcome.standardError : outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, CliPipes,
                         testing::Values(PipeCase{"TextFromAPipe", {"-", "out.txt"}, true, false},
                                         PipeCase{"ReportIntoAPipe", {"text.txt", "-"}, false, true},
                                         PipeCase{"Both", {"-", "-"}, true, true},
                                         PipeCase{"DevStdinAndDevStdout", {"/dev/stdin", "/dev/stdout"}, true, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// With the report on standard output, failures are told on standard error
// and standard output stays empty.
TEST_F(Cli, FailuresWithTheReportOnStandardOutputGoToStandardError) {
    Outcome outcome = run({"absent.txt", "-"});
    EXPECT_EQ(outcome.standardOutput, "");
    EXPECT_EQ(outcome.standardError, failure("open input file", "absent.txt", why::NoSuchFile));
    EXPECT_EQ(outcome.exitStatus, 1);

    test::Run how;
    how.arguments = {"now.txt", "-"};
    how.standardOutput = StandardOutput::Full;
    outcome = run(how);
    EXPECT_EQ(outcome.standardError, failure("write output file", "-"));
    EXPECT_EQ(outcome.exitStatus, 1);
}

// Without a terminal, one file still gives a report, on standard output if
// the user asks for it with "-".
TEST_F(Cli, NoConsoleNeededWithDash) {
    Outcome outcome = run({"now.txt", "-"});
    EXPECT_EQ(outcome.standardOutput, sourceFile("tests/golden/now.report"));
    EXPECT_EQ(outcome.standardError, NormalEnd);
}

}  // namespace
}  // namespace plor
