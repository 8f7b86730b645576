// The status messages and exit statuses of the plain form, plor INPUT
// [OUTPUT]: every failure path, and the files a failed run must not touch.
#include <functional>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

// Runs plor without options and checks what it says, how it ends and which files it leaves. A
// table of cases goes through one parameterised test, which prepares the directory, runs the
// arguments and then looks for files that must not exist. The separate tests cover what needs a
// report already in place, two runs in a row, or a standard output that takes nothing.
struct MessageCase {
    const char* name;
    std::function<void(const fs::path&)> setUp;
    std::vector<std::string> arguments;
    std::string standardOutput;
    int exitStatus;
    std::vector<std::string> neverCreated;  // files the run must not create
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class CliMessages : public Cli, public testing::WithParamInterface<MessageCase> {};

TEST_P(CliMessages, TellTheOutcomeAndTouchNoOtherFile) {
    const MessageCase& c = GetParam();
    // An empty function means nothing to prepare; calling it would throw std::bad_function_call.
    if (c.setUp) c.setUp(dir_);
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    for (const std::string& name : c.neverCreated) EXPECT_FALSE(fs::exists(at(name))) << name;
    EXPECT_EQ(readFile(at("now.txt")), NowText);
}

// In the second case the name holds printf conversions: used as a format, %n would write to
// memory, so the message must show the name as typed. Usage ends with status 2, the failures with
// 1.
INSTANTIATE_TEST_SUITE_P(Paths, CliMessages,
                         testing::Values(MessageCase{"NoArgumentShowsUsage", nullptr, {}, Usage, 2, {}},
                                         MessageCase{"NamesArePrintedNotInterpreted",
                                                     nullptr,
                                                     {"%s%n%x.txt", "out.txt"},
                                                     failure("open input file", "%s%n%x.txt", why::NoSuchFile),
                                                     1,
                                                     {"out.txt"}},
                                         MessageCase{
                                             "OneArgumentWithoutAConsole", nullptr, {"now.txt"}, ConsoleFailure, 1, {}},
                                         MessageCase{"ThreeArgumentsUseTheConsole",
                                                     nullptr,
                                                     {"now.txt", "a.txt", "b.txt"},
                                                     ConsoleFailure,
                                                     1,
                                                     {"a.txt", "b.txt"}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Cli, DirectoryAsInputLeavesAnExistingReportAlone) {
    fs::create_directory(at("texts"));
    writeFile(at("out.txt"), "keep me");
    EXPECT_EQ(run({"texts", "out.txt"}).exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), "keep me");
}

// A report cut short by a text that cannot be read is no report: an
// existing report file is left as it was, and no new one appears.
TEST_F(Cli, UnreadableInputLeavesTheReportFileAsItWas) {
    // The run without a report file has to come first, since the second needs the file in place.
    Outcome outcome = run({"/proc/self/mem", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(fs::exists(at("out.txt")));
    writeFile(at("out.txt"), "keep me");
    outcome = run({"/proc/self/mem", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), "keep me");
    // The two entries are now.txt and out.txt; a partly written report left under another name
    // would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
        << "the new file was left behind";
}

TEST_F(Cli, UndeliveredStatusMessageIsAFailure) {
    // The report is complete, yet the status is 1 because the closing message could not be
    // written.
    Outcome normal = run({"now.txt", "out.txt"}, Console::Absent, StandardOutput::Full);
    EXPECT_EQ(normal.exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report"));
    // The usage text ends with 2 when it can be delivered; here the failed write decides.
    EXPECT_EQ(run({}, Console::Absent, StandardOutput::Full).exitStatus, 1);
}

}  // namespace
}  // namespace plor
