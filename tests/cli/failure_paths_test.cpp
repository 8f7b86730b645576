// The failure paths every job shares, as one table with a column per job:
// each job must tell the same failure the same way and leave its inputs
// alone. What only one job can meet (a recording past the WAV limit, a copy
// too long to grade) stays in that job's own tests.
#include <csignal>
#include <functional>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

// A job as the command line asks for it: its options before INPUT OUTPUT.
struct JobColumn {
    const char* name;
    std::vector<std::string> options;
    const char* longInput;  // a text whose output is far more than a pipe holds
};

const JobColumn Report{"Report", {}, "long.txt"};
const JobColumn Record{"Record", {"--record=13"}, "now.txt"};
const JobColumn Grade{"Grade", {"--grade=now.txt"}, "long.txt"};

enum class Ends { Told, QuietlyBySigpipe };

struct FailurePath {
    const char* name;
    const char* input;  // null: the job's long input
    const char* output;
    std::string told;  // on the status stream
    Ends ends = Ends::Told;
    bool outputCreated = false;  // whether a file of the output's name may exist after
};

void PrintTo(const FailurePath& c, std::ostream* os) { *os << c.name; }

class CliFailurePaths : public Cli, public testing::WithParamInterface<std::tuple<FailurePath, JobColumn>> {
protected:
    void SetUp() override {
        Cli::SetUp();
        std::string long_;
        for (int i = 0; i < 100000; ++i) long_ += "e ";
        writeFile(at("long.txt"), long_);
        fs::create_directory(at("texts"));
        fs::create_hard_link(at("now.txt"), at("hard.txt"));
    }
};

TEST_P(CliFailurePaths, AreToldAlikeByEveryJob) {
    const auto& [path, job] = GetParam();
    const std::string input = path.input != nullptr ? path.input : job.longInput;
    const std::string longText = readFile(at("long.txt"));
    std::optional<LeavingReader> reader;
    if (std::string(path.output) == "out.fifo") reader.emplace(at("out.fifo"));

    test::Run how;
    how.arguments = job.options;
    how.arguments.insert(how.arguments.end(), {input, path.output});
    if (path.ends == Ends::QuietlyBySigpipe) how.standardOutput = StandardOutput::Closed;
    Outcome outcome = run(how);
    if (reader) {
        EXPECT_GT(reader->finish(), 0) << "plor never wrote to the pipe";
    }

    if (path.ends == Ends::QuietlyBySigpipe) {
        EXPECT_EQ(outcome.signal, SIGPIPE);
        EXPECT_EQ(outcome.standardError, "");
    } else {
        EXPECT_EQ(outcome.standardOutput, path.told);
        EXPECT_EQ(outcome.exitStatus, 1);
    }
    EXPECT_EQ(readFile(at("now.txt")), NowText);
    EXPECT_EQ(readFile(at("long.txt")), longText);
    if (!path.outputCreated) {
        EXPECT_FALSE(fs::exists(at(path.output))) << path.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFailurePaths,
    testing::Combine(
        testing::Values(
            FailurePath{"MissingInput", "absent.txt", "out.file",
                        failure("open input file", "absent.txt", why::NoSuchFile)},
            FailurePath{"DirectoryAsInput", "texts", "out.file", failure("open input file", "texts", why::AFolder)},
            FailurePath{"UnreadableInput", "/proc/self/mem", "out.file", failure("read input file", "/proc/self/mem")},
            FailurePath{"OutputIsTheInput", "now.txt", "now.txt", failure("open output file", "now.txt", why::AnInput),
                        Ends::Told, true},
            FailurePath{"OutputIsALinkToTheInput", "now.txt", "hard.txt",
                        failure("open output file", "hard.txt", why::AnInput), Ends::Told, true},
            FailurePath{"OutputInAMissingFolder", "now.txt", "nodir/out.file",
                        failure("open output file", "nodir/out.file", why::NoSuchFile)},
            FailurePath{"FullDisk", "now.txt", "/dev/full", failure("write output file", "/dev/full"), Ends::Told,
                        true},
            FailurePath{"PipeWhoseReaderLeaves", nullptr, "out.fifo", failure("write output file", "out.fifo"),
                        Ends::Told, true},
            FailurePath{"StandardOutputWhoseReaderLeft", "now.txt", "-", "", Ends::QuietlyBySigpipe, false}),
        testing::Values(Report, Record, Grade)),
    [](const auto& param) { return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name; });

// A text that is held whole is refused as soon as it passes what its job can
// hold, even when it never ends: endless sent characters (yes), or endless
// bytes that are never sent (/dev/zero).
struct EndlessCase {
    const char* name;
    const char* shell;  // runs plor ("$@")
    std::vector<std::string> arguments;
    std::string told;
};

void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class CliEndlessTexts : public Cli, public testing::WithParamInterface<EndlessCase> {};

TEST_P(CliEndlessTexts, AreRefusedAtTheCap) {
    const EndlessCase& c = GetParam();
    test::Run how;
    how.wrapper = {"sh", "-c", c.shell, "sh"};
    how.arguments = c.arguments;
    how.timeoutSeconds = 30;
    Outcome outcome = run(how);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.standardOutput, c.told);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(fs::exists(at("out.file")));
}

const std::string TooLarge = "It is larger than the 256 MiB that plor holds of a text.\n\n";
const std::string TooMany = "It holds more than 1048576 sent characters.\n\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, CliEndlessTexts,
    testing::Values(EndlessCase{"RecordingOfZeros",
                                "exec \"$@\"",
                                {"--record=5", "/dev/zero", "out.file"},
                                "\nUnable to record input file, \"/dev/zero\"!\n" + TooLarge + AbnormalEnd},
                    EndlessCase{"GradingOfZeros",
                                "exec \"$@\"",
                                {"--grade=/dev/zero", "now.txt", "out.file"},
                                "\nUnable to grade copy file, \"/dev/zero\"!\n" + TooLarge + AbnormalEnd},
                    EndlessCase{"GradingOfYes",
                                "yes | exec \"$@\"",
                                {"--grade=-", "now.txt", "out.file"},
                                "\nUnable to grade copy file, \"-\"!\n" + TooMany + AbnormalEnd},
                    EndlessCase{"GradingAgainstYes",
                                "yes | exec \"$@\"",
                                {"--grade=now.txt", "-", "out.file"},
                                "\nUnable to grade input file, \"-\"!\n" + TooMany + AbnormalEnd}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace plor
