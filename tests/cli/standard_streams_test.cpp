// The standard streams as a hostile user may hand them over: closed, shared
// with the output or with an input, one stream named as two texts, a
// terminal for binary output; and an output interrupted while it is
// written. Nothing may be mixed, nothing lost, and no success claimed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

struct StreamCase {
    const char* name;
    const char* shell;  // runs plor ("$@") with its streams set up
    std::vector<std::string> arguments;
    std::string told;    // on standard output, or in `toldIn` when set
    const char* toldIn;  // the file that receives the status stream, if not standard output
    std::vector<std::string> neverCreated;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class CliStandardStreams : public Cli, public testing::WithParamInterface<StreamCase> {
protected:
    void SetUp() override {
        Cli::SetUp();
        writeFile(at("plus.txt"), "a+b 73\n");
        writeFile(at("copy.txt"), "NOW IS THE TIME\n");
        // More than a block of text with unsent bytes, so that notes written
        // to it would be read back as text.
        std::string loop;
        while (loop.size() < 70000) loop += "cq de k1xyz = ";
        writeFile(at("loop.txt"), loop);
    }
};

TEST_P(CliStandardStreams, AreRefusedWithoutTouchingAnyFile) {
    const StreamCase& c = GetParam();
    const std::string loop = readFile(at("loop.txt"));
    test::Run how;
    how.wrapper = {"sh", "-c", c.shell, "sh"};
    how.arguments = c.arguments;
    Outcome outcome = run(how);
    EXPECT_EQ(c.toldIn != nullptr ? readFile(at(c.toldIn)) : outcome.standardOutput, c.told);
    EXPECT_EQ(outcome.exitStatus, 1);
    for (const std::string& name : c.neverCreated) EXPECT_FALSE(fs::exists(at(name))) << name;
    EXPECT_EQ(readFile(at("now.txt")), NowText);
    EXPECT_EQ(readFile(at("loop.txt")), loop);
}

const std::string ReadTwice = "It is the stream another text of this run is read from, which cannot be read twice.\n";

INSTANTIATE_TEST_SUITE_P(Cases, CliStandardStreams,
                         testing::Values(
                             // The notes and the report would cut each other in one file.
                             StreamCase{"NotesIntoTheOutputFile",
                                        "exec \"$@\" 2>out.txt",
                                        {"-u", "plus.txt", "out.txt"},
                                        failure("open output file", "out.txt", why::StandardErrorsFile),
                                        nullptr,
                                        {}},
                             // The README's own second command as a script runs it: the report
                             // and its messages would share one file.
                             StreamCase{"ReportIntoTheFileOfItsMessages",
                                        "exec \"$@\" >so.txt 2>&1",
                                        {"now.txt", "-"},
                                        failure("open output file", "-", why::StandardStreamsShareAFile),
                                        "so.txt",
                                        {}},
                             StreamCase{"NotesIntoStandardOutputsFile",
                                        "exec \"$@\" >so.txt 2>&1",
                                        {"-u", "plus.txt", "-"},
                                        failure("open output file", "-", why::StandardStreamsShareAFile),
                                        "so.txt",
                                        {}},
                             // Notes written to the text would be read back as text.
                             StreamCase{"NotesAppendedToTheText",
                                        "exec \"$@\" 2>>loop.txt",
                                        {"-u", "loop.txt", "out.txt"},
                                        failure("write the notes over input file", "loop.txt"),
                                        nullptr,
                                        {"out.txt"}},
                             StreamCase{"NotesAppendedToTheCopy",
                                        "exec \"$@\" 2>>loop.txt",
                                        {"-u", "--grade=loop.txt", "now.txt", "out.txt"},
                                        failure("write the notes over input file", "loop.txt"),
                                        nullptr,
                                        {"out.txt"}},
                             // A closed stream is no file: notes have nowhere to go, a closed
                             // standard input has no text.
                             StreamCase{"NotesOnAClosedStandardError",
                                        "exec \"$@\" 2>&-",
                                        {"-u", "plus.txt", "out.txt"},
                                        "\nUnable to write the notes on unsent characters!\n\n" + AbnormalEnd,
                                        nullptr,
                                        {"out.txt"}},
                             StreamCase{"CopyFromAClosedStandardInput",
                                        "exec \"$@\" <&-",
                                        {"--grade=-", "now.txt", "out.txt"},
                                        failure("open copy file", "-", why::ClosedStream),
                                        nullptr,
                                        {"out.txt"}},
                             StreamCase{"TextFromAClosedStandardInput",
                                        "exec \"$@\" <&-",
                                        {"-", "out.txt"},
                                        failure("open input file", "-", why::ClosedStream),
                                        nullptr,
                                        {"out.txt"}},
                             // One standard input is one text.
                             StreamCase{"StandardInputAsTestAndCopy",
                                        "cat copy.txt | exec \"$@\"",
                                        {"--grade=-", "/dev/stdin", "out.txt"},
                                        "\nUnable to open copy file, \"-\"!\n" + ReadTwice + "\n" + AbnormalEnd,
                                        nullptr,
                                        {"out.txt"}},
                             StreamCase{
                                 "StandardInputUnderTwoNames",
                                 "cat copy.txt | exec \"$@\"",
                                 {"--grade=/proc/self/fd/0", "-", "out.txt"},
                                 "\nUnable to open copy file, \"/proc/self/fd/0\"!\n" + ReadTwice + "\n" + AbnormalEnd,
                                 nullptr,
                                 {"out.txt"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// The same file as both texts is read twice from its start: a copy graded
// against itself is a perfect copy.
TEST_F(Cli, OneFileAsTestAndCopyIsGraded) {
    struct Way {
        const char* shell;
        const char* test;
    };
    for (const Way& way : {Way{"exec \"$@\"", "now.txt"}, Way{"exec \"$@\" < now.txt", "-"}}) {
        test::Run how;
        how.wrapper = {"sh", "-c", way.shell, "sh"};
        how.arguments = {"--grade=now.txt", way.test, "out.txt"};
        Outcome outcome = run(how);
        EXPECT_EQ(outcome.exitStatus, 0) << way.shell << ": " << outcome.standardOutput;
        EXPECT_NE(readFile(at("out.txt")).find("Errors:     0"), std::string::npos) << way.shell;
    }
}

// Two outputs sent to standard output under different names are refused
// before anything is written, whether standard output is a pipe or a file:
// nothing reaches it, and the exam's own file is not made.
TEST_F(Cli, TwoOutputsToStandardOutputAreRefusedBeforeAnyIsWritten) {
    const struct {
        const char* shell;
        const char* capturedIn;  // the file standard output is, if not the test's pipe
    } ways[] = {{"exec \"$@\"", nullptr}, {"exec \"$@\" > so.txt", "so.txt"}};
    const std::vector<std::string> pairs[] = {{"--quiz=/dev/stdout", "--sheet=-"}, {"--quiz=-", "--sheet=/dev/stdout"}};
    for (const auto& way : ways) {
        for (const std::vector<std::string>& pair : pairs) {
            test::Run how;
            how.wrapper = {"sh", "-c", way.shell, "sh"};
            how.arguments = {"--compose=7", pair[0], pair[1], "exam.txt"};
            Outcome outcome = run(how);
            const std::string sheet = pair[1].substr(pair[1].find('=') + 1);
            EXPECT_EQ(outcome.standardError, failure("open sheet file", sheet, why::StandardOutputTaken))
                << way.shell << " " << pair[0];
            EXPECT_EQ(outcome.exitStatus, 1);
            EXPECT_EQ(way.capturedIn ? readFile(at(way.capturedIn)) : outcome.standardOutput, "")
                << way.shell << " " << pair[0];
            EXPECT_FALSE(fs::exists(at("exam.txt")));
            for (const auto& entry : fs::directory_iterator(dir_))
                EXPECT_NE(entry.path().filename().string().rfind(".plor-", 0), 0u) << entry.path();
        }
    }
}

// A session's copy "-" is graded whatever standard input is: a file
// (< copy.txt), which the other copies' turns must not close, grades as a
// pipe does, byte for byte, beside a named copy.
TEST_F(Cli, ASessionsCopyFromStandardInputIsGradedFromAFileOrAPipe) {
    writeFile(at("copy.txt"), "NOW IS THE TIME FOR ALL GOOD MEN\n");
    std::string graded[2];
    const char* shells[] = {"exec \"$@\" < copy.txt", "cat copy.txt | exec \"$@\""};
    for (int way = 0; way < 2; ++way) {
        test::Run how;
        how.wrapper = {"sh", "-c", shells[way], "sh"};
        how.arguments = {"--grade=now.txt", "--grade=-", "--grade=copy.txt", "now.txt", "out.txt"};
        Outcome outcome = run(how);
        EXPECT_EQ(outcome.standardOutput, NormalEnd) << shells[way];
        EXPECT_EQ(outcome.exitStatus, 0) << shells[way];
        graded[way] = readFile(at("out.txt"));
        EXPECT_EQ(graded[way].find("not graded"), std::string::npos) << shells[way] << ":\n" << graded[way];
    }
    EXPECT_EQ(graded[0], graded[1]);
}

// A standard output closed at start takes no message, so the messages go
// to standard error, a refusal's reason among them; with both closed the
// report is still written, and the exit status says the outcome reached no
// one.
TEST_F(Cli, ClosedStandardOutputTellsOnStandardError) {
    struct Case {
        const char* shell;
        std::vector<std::string> arguments;
        int exitStatus;
        bool reportWritten;
        std::string standardError;
    };
    const Case cases[] = {
        {"exec \"$@\" >&-", {"now.txt", "out.txt"}, 0, true, NormalEnd},
        {"exec \"$@\" >&- 2>&-", {"now.txt", "out.txt"}, 1, true, ""},
        {"exec \"$@\" >&-",
         {"--compose=5", "--quiz=key.txt", "--sheet=/dev/stdout", "out.txt"},
         1,
         false,
         "closed when plor started"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(at("out.txt"));
        test::Run how;
        how.wrapper = {"sh", "-c", c.shell, "sh"};
        how.arguments = c.arguments;
        Outcome outcome = run(how);
        const std::string label = std::string(c.shell) + " " + c.arguments.front();
        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << label << ": " << outcome.standardError;
        EXPECT_EQ(std::filesystem::exists(at("out.txt")), c.reportWritten) << label;
        if (c.reportWritten) {
            EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report")) << label;
        }
        if (c.standardError == NormalEnd) {
            EXPECT_EQ(outcome.standardError, NormalEnd) << label;
        } else {
            EXPECT_NE(outcome.standardError.find(c.standardError), std::string::npos)
                << label << ": " << outcome.standardError;
        }
    }
}

// Binary output to a terminal is refused, as gzip refuses it, whether the
// terminal is standard output or named.
TEST_F(Cli, RecordingIsNotWrittenToATerminal) {
    for (const char* output : {"-", "/dev/tty"}) {
        test::Run how;
        how.console = Console::Terminal;
        how.wrapper = {"sh", "-c", "exec \"$@\" >/dev/tty", "sh"};
        how.arguments = {"--record=13", "now.txt", output};
        Outcome outcome = run(how);
        EXPECT_EQ(outcome.exitStatus, 1) << output;
        const std::string told = "\nUnable to write output file, \"" + std::string(output) +
                                 "\"!\nA recording is not written to a terminal.\n\n" + AbnormalEnd;
        // The status is on the terminal, or on standard error when the
        // output is standard output.
        const std::string shown = outcome.console + outcome.standardError;
        EXPECT_NE(shown.find(told.substr(1)), std::string::npos) << output << ": " << shown;
        EXPECT_LT(outcome.console.size(), 1000u) << output << ": audio reached the terminal";
    }
}

// An interrupted report leaves the report file as it was and no new file
// beside it. plor reads its text from a named pipe that the test holds open,
// so it waits in the middle of the report, once its new file exists, for as
// long as the test likes: the signal comes then, with no timing luck.
TEST_F(Cli, InterruptedReportLeavesTheReportFileAsItWas) {
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    writeFile(at("out.txt"), "the report of an earlier run\n");
    const std::string directory = dir_.string();
    for (int signal : {SIGINT, SIGTERM}) {
        const char* argv[] = {PLOR_EXECUTABLE, "in.fifo", "out.txt", nullptr};
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(directory.c_str()) != 0) _exit(126);
            execv(argv[0], const_cast<char* const*>(argv));
            _exit(127);
        }
        // Opening the pipe waits for plor to open it; then plor opens its
        // output and waits for text.
        int fifo = open(at("in.fifo").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ASSERT_EQ(write(fifo, "cq cq", 5), 5);
        auto newFile = [&] {
            for (const auto& entry : fs::directory_iterator(dir_))
                if (entry.path().filename().string().rfind(".plor-", 0) == 0) return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!newFile() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(newFile()) << "plor made no new file for its report";
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        close(fifo);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(readFile(at("out.txt")), "the report of an earlier run\n");
        EXPECT_FALSE(newFile()) << "the new file was left behind";
    }
}

}  // namespace
}  // namespace plor
