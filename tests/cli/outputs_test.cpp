// The outputs and the inputs of a run at the edges of what the system
// gives: a session of more copies than the run may hold open at once, a
// CSV asked for while standard output's reader leaves early, a file past
// the size the run may write, and signals while the output is written.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

class CliOutputs : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        writeFile(at("test.txt"), sourceFile("examples/practice.txt"));
        writeFile(at("copy.txt"), sourceFile("tests/data/practice-copy.txt"));
    }

    /// A session of `count` copies, each the same copy under its own name.
    std::vector<std::string> session(int count) {
        std::vector<std::string> arguments;
        for (int k = 0; k < count; ++k) {
            const std::string name = "copy" + std::to_string(k) + ".txt";
            writeFile(at(name), readFile(at("copy.txt")));
            arguments.push_back("--grade=" + name);
        }
        return arguments;
    }
};

// Each copy of a session is opened when its turn comes: 60 copies under a
// limit of 32 descriptors are all graded, and the output stands.
TEST_F(CliOutputs, ASessionOfMoreCopiesThanDescriptorsIsGradedWhole) {
    test::Run r;
    r.wrapper = {"sh", "-c", "ulimit -n 32; exec \"$@\"", "sh"};
    r.arguments = session(60);
    r.arguments.insert(r.arguments.end(), {"--summary=s.csv", "test.txt", "out.txt"});
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string report = readFile(at("out.txt"));
    EXPECT_EQ(report.find("not graded"), std::string::npos) << report.substr(0, 2000);
    EXPECT_NE(report.find("copy59.txt"), std::string::npos);
}

// With the gradings on standard output and a reader that leaves (head,
// less), the CSV asked for is still written whole, and the lost output is
// told with status 1.
TEST_F(CliOutputs, ACsvIsWrittenWholeWhenStandardOutputsReaderLeaves) {
    std::vector<std::string> arguments = session(30);
    arguments.insert(arguments.end(), {"--summary=whole.csv", "test.txt", "whole.txt"});
    ASSERT_EQ(run(arguments).exitStatus, 0);

    test::Run r;
    r.arguments = session(30);
    r.arguments.insert(r.arguments.end(), {"--summary=s.csv", "test.txt", "-"});
    r.standardOutput = StandardOutput::Closed;
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardError, failure("write output file", "-"));
    EXPECT_EQ(readFile(at("s.csv")), readFile(at("whole.csv")));
}

// With no descriptor to spare (ulimit -n 4: the standard streams and one
// more), every job that computes tells the file it could not open, with
// status 1: none is ended part-way by an abort when the math library, loaded
// on demand, finds no descriptor left.
TEST_F(CliOutputs, NoDescriptorToSpareIsToldByEveryJob) {
    // The sanitizers' runtimes need descriptors of their own (UBSan's check
    // of a dynamic type reads the process's maps, and without one it
    // reports an object it cannot see).
    if (PLOR_SANITIZED) GTEST_SKIP() << "the sanitizers' runtimes need descriptors of their own";
    ASSERT_EQ(run({"--record=20", "test.txt", "test.wav"}).exitStatus, 0);
    const struct {
        std::vector<std::string> arguments;
        std::string told;
    } rows[] = {
        {{"--decode", "test.wav", "out.txt"}, failure("open output file", "out.txt", why::TooManyOpen)},
        {{"--record=20", "test.txt", "out.wav"}, failure("open output file", "out.wav", why::TooManyOpen)},
        {{"--grade=test.wav", "test.txt", "out.txt"}, failure("open copy file", "test.wav", why::TooManyOpen)},
        {{"--compose=7", "--quiz=quiz.txt", "out.txt"}, failure("open quiz file", "quiz.txt", why::TooManyOpen)},
    };
    for (const auto& row : rows) {
        test::Run r;
        // Descriptor 3, which the test's runner may hand down, is closed:
        // the one spare is plor's own.
        r.wrapper = {"sh", "-c", "exec 3>&-; ulimit -n 4; exec \"$@\"", "sh"};
        r.arguments = row.arguments;
        Outcome outcome = run(r);
        EXPECT_EQ(outcome.signal, 0) << row.arguments[0];
        EXPECT_EQ(outcome.exitStatus, 1) << row.arguments[0];
        EXPECT_EQ(outcome.standardOutput + outcome.standardError, row.told) << row.arguments[0];
        EXPECT_FALSE(fs::exists(at(row.arguments.back()))) << row.arguments[0];
    }
}

// A file past `ulimit -f` fails its write, which is told; SIGXFSZ does not
// end the run without a word, and the new file is gone.
TEST_F(CliOutputs, AFilePastTheSizeLimitIsAToldFailure) {
    writeFile(at("out.wav"), "an old recording\n");
    test::Run r;
    r.wrapper = {"sh", "-c", "ulimit -f 8; exec \"$@\"", "sh"};
    r.arguments = {"--record=20", "test.txt", "out.wav"};
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput, failure("write output file", "out.wav"));
    EXPECT_EQ(readFile(at("out.wav")), "an old recording\n");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".plor-", 0), 0u) << entry.path();
}

// plor itself under a signal while its output is written: the report reads
// its text from a named pipe as it writes, so the run waits with the new
// file made until the test has sent the signal. `ignored` is set to be
// ignored at start, as nohup or trap '' does.
struct Signalled {
    int status = 0;
    bool newFileWhileWaiting = false;
};

Signalled signalWhileWriting(const fs::path& dir, int signal, bool ignored) {
    Signalled result;
    const std::string fifo = (dir / "text.fifo").string();
    if (mkfifo(fifo.c_str(), 0600) != 0) return result;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (int k = 1; k < NSIG; ++k) std::signal(k, SIG_DFL);
        if (ignored) std::signal(signal, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(PLOR_EXECUTABLE, PLOR_EXECUTABLE, "text.fifo", "out.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    int writer = open(fifo.c_str(), O_WRONLY);
    const std::string part = "CQ CQ DE W1AW\n";
    if (writer < 0 || write(writer, part.data(), part.size()) != static_cast<ssize_t>(part.size())) return result;
    // The new file appears once the outputs are open, before the text is
    // read.
    for (int wait = 0; wait < 5000 && !result.newFileWhileWaiting; ++wait) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind(".plor-", 0) == 0) result.newFileWhileWaiting = true;
        if (!result.newFileWhileWaiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, signal);
    if (ignored) {
        // Still running: the rest of the text, and the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (write(writer, part.data(), part.size()) < 0) result.newFileWhileWaiting = false;
    }
    close(writer);
    waitpid(child, &result.status, 0);
    return result;
}

class CliSignal : public CliOutputs, public testing::WithParamInterface<int> {};

TEST_P(CliSignal, RemovesTheNewFileAndEndsByTheSignal) {
    writeFile(at("out.txt"), "an old report\n");
    // A second hard link: the report is copied into it only at the end.
    fs::create_hard_link(at("out.txt"), at("second-name.txt"));
    const Signalled run = signalWhileWriting(dir_, GetParam(), false);
    EXPECT_TRUE(run.newFileWhileWaiting);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "exit status " << WEXITSTATUS(run.status);
    EXPECT_EQ(WTERMSIG(run.status), GetParam());
    EXPECT_EQ(readFile(at("out.txt")), "an old report\n");
    EXPECT_EQ(fs::hard_link_count(at("out.txt")), 2u);
    EXPECT_EQ(readFile(at("second-name.txt")), "an old report\n");
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".plor-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                         SIGPROF, SIGXCPU, SIGPOLL, SIGPWR),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

// A signal ignored at start stays ignored: the run goes on to its end and
// replaces the report.
TEST_F(CliOutputs, ASignalIgnoredAtStartStaysIgnored) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        writeFile(at("out.txt"), "an old report\n");
        fs::remove(at("text.fifo"));
        const Signalled run = signalWhileWriting(dir_, signal, true);
        EXPECT_TRUE(run.newFileWhileWaiting) << signal;
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << signal;
        EXPECT_NE(readFile(at("out.txt")), "an old report\n") << signal;
    }
}

}  // namespace
}  // namespace plor
