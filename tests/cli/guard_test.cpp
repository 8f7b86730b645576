// The guards of the output: never an input under any name, never a
// character device refused, the report never over standard output's
// messages, a broken pipe told as a write failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

// The output must never be the input, under whatever name it reaches plor.
class CliSameFile : public Cli, public testing::WithParamInterface<const char*> {};

TEST_P(CliSameFile, IsRefusedAndTheInputIsUntouched) {
    fs::create_directory(at("sub"));
    fs::create_hard_link(at("now.txt"), at("hard.txt"));
    fs::create_symlink("now.txt", at("soft.txt"));
    Outcome outcome = run({"now.txt", GetParam()});
    EXPECT_EQ(outcome.standardOutput, failure("open output file", GetParam(), why::AnInput));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("now.txt")), NowText);
}

INSTANTIATE_TEST_SUITE_P(Names, CliSameFile,
                         testing::Values("now.txt", "./now.txt", "sub/../now.txt", "hard.txt", "soft.txt"));

// Runs plor through `script`, a shell script that first mounts what the
// test needs in a mount namespace of plor's own, and exits 77 when it
// cannot. Mounting needs root; where it is refused the exit status is
// NoMounts, and the test is skipped.
constexpr int NoMounts = 77;

Outcome runWithMounts(Cli& cli, const char* script, std::vector<std::string> arguments) {
    test::Run how;
    how.wrapper = {"unshare", "--mount", "sh", "-c", script, "sh"};
    how.arguments = std::move(arguments);
    Outcome outcome = cli.run(how);
    bool noNamespace = outcome.standardOutput.empty() && outcome.standardError.find("unshare") != std::string::npos;
    if (noNamespace) outcome.exitStatus = NoMounts;
    return outcome;
}

// Through an overlay mount the input shows under another device number with
// the same inode number. The mount is made in a mount namespace of plor's
// own, which needs root; elsewhere the test is skipped.
TEST_F(Cli, InputSeenThroughAnOverlayMountIsRefused) {
    for (const char* folder : {"lower", "lower2", "merged"}) fs::create_directory(at(folder));
    writeFile(at("lower/test.txt"), NowText);
    Outcome outcome = runWithMounts(*this,
                                    "mount -t overlay overlay -o lowerdir=lower:lower2 merged 2>/dev/null || exit 77; "
                                    "exec \"$@\"",
                                    {"merged/test.txt", "lower/test.txt"});
    if (outcome.exitStatus == NoMounts) GTEST_SKIP() << "no overlay mount here (it needs root and mount namespaces)";
    EXPECT_EQ(outcome.standardOutput, failure("open output file", "lower/test.txt", why::AnInput));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("lower/test.txt")), NowText);
}

// Two fresh file systems number their first files alike: a file on another
// device with the input's inode number, but not its size, is another file.
TEST_F(Cli, AnotherFileWithTheInodeNumberOfTheInputIsWritten) {
    fs::create_directory(at("a"));
    fs::create_directory(at("b"));
    Outcome outcome = runWithMounts(*this,
                                    "mount -t tmpfs none a 2>/dev/null && mount -t tmpfs none b || exit 77; "
                                    "printf 'NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n' > a/now.txt; "
                                    "echo older report > b/out.txt; "
                                    "[ \"$(stat -c %i a/now.txt)\" = \"$(stat -c %i b/out.txt)\" ] || exit 78; "
                                    "\"$@\"; status=$?; cp b/out.txt out.copy; exit $status",
                                    {"a/now.txt", "b/out.txt"});
    if (outcome.exitStatus == NoMounts) GTEST_SKIP() << "no tmpfs mounts here (they need root and mount namespaces)";
    if (outcome.exitStatus == 78) GTEST_SKIP() << "the two files got different inode numbers";
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(readFile(at("out.copy")), sourceFile("tests/golden/now.report"));
}

TEST_F(Cli, CharacterDevicesAreNeverTakenForTheInput) {
    Outcome outcome = run({"/dev/null", "/dev/null"});
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

// The report file is the very file standard output writes to: the report
// goes through standard output and the messages to standard error, instead
// of two openings of one file writing over each other.
struct StandardOutputCase {
    const char* name;
    const char* shell;  // runs plor ("$@") with its standard output set up
    std::vector<std::string> arguments;
    const char* reportFile;  // where the report must be, whole
};

void PrintTo(const StandardOutputCase& c, std::ostream* os) { *os << c.name; }

class CliStandardOutputFile : public Cli, public testing::WithParamInterface<StandardOutputCase> {};

TEST_P(CliStandardOutputFile, TakesTheReportAndTheMessagesMoveToStandardError) {
    const StandardOutputCase& c = GetParam();
    test::Run how;
    how.wrapper = {"sh", "-c", c.shell, "sh"};
    how.arguments = c.arguments;
    Outcome outcome = run(how);
    EXPECT_EQ(readFile(at(c.reportFile)), sourceFile("tests/golden/now.report"));
    EXPECT_EQ(outcome.standardError, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliStandardOutputFile,
    testing::Values(StandardOutputCase{"DevStdout", "exec \"$@\" > so.txt", {"now.txt", "/dev/stdout"}, "so.txt"},
                    StandardOutputCase{"ItsOwnName", "exec \"$@\" > so.txt", {"now.txt", "so.txt"}, "so.txt"},
                    StandardOutputCase{"Dash", "exec \"$@\" > so.txt", {"now.txt", "-"}, "so.txt"},
                    StandardOutputCase{"AppendedTo", "exec \"$@\" >> so.txt", {"now.txt", "/dev/stdout"}, "so.txt"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Cli, StandardOutputThatIsTheInputIsRefused) {
    test::Run how;
    how.wrapper = {"sh", "-c", "exec \"$@\" >> now.txt", "sh"};
    for (const char* output : {"-", "/dev/stdout"}) {
        how.arguments = {"now.txt", output};
        Outcome outcome = run(how);
        EXPECT_EQ(outcome.standardError, failure("open output file", output, why::StandardOutputIsAnInput));
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(readFile(at("now.txt")), NowText);
    }
}

// Typed at a terminal, the text ends at the first Ctrl-D at the start of a
// line, as it does for cat.
TEST_F(Cli, OneEndOfInputEndsTypedText) {
    test::Run how;
    how.console = Console::Terminal;
    how.typed = "now is the time\n\x04";
    how.timeoutSeconds = 20;
    for (const char* input : {"-", "/dev/stdin"}) {
        how.arguments = {input, "out.txt"};
        Outcome outcome = run(how);
        EXPECT_FALSE(outcome.timedOut) << input << ": plor waited for a second end of input";
        EXPECT_EQ(outcome.exitStatus, 0) << input;
        EXPECT_EQ(readFile(at("out.txt")).substr(0, ReportHead.size() + 11), ReportHead + "NOWISTHETIM") << input;
    }
}

}  // namespace
}  // namespace plor
