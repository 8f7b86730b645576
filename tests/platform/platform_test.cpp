// The platform's guards of the standard streams and its comparison of open
// streams: what is one file (the same file under two openings, a dup'd
// descriptor, /dev/stdin and standard input, the two ends of one pipe) and
// what is not (two files, two pipes, character devices), closed standard
// streams at start, which streams are terminals, and which inputs are mapped.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/output_set.hpp"
#include "app/platform.hpp"

namespace plor {
namespace {

namespace fs = std::filesystem;

// A pair of open streams and whether they are one file.
struct SharedCase {
    const char* name;
    std::function<std::pair<std::FILE*, std::FILE*>(const fs::path& dir)> open;
    bool shared;
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

std::FILE* created(const fs::path& path) { return std::fopen(path.c_str(), "w+"); }

std::pair<std::FILE*, std::FILE*> pipeEnds() {
    int ends[2];
    if (pipe(ends) != 0) return {nullptr, nullptr};
    return {fdopen(ends[0], "r"), fdopen(ends[1], "w")};
}

class Shared : public testing::TestWithParam<SharedCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plor-shared-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(Shared, StreamsAreOneFileOnlyWhenTheyAre) {
    auto [a, b] = GetParam().open(dir_);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sharesFile(a, b), GetParam().shared);
    EXPECT_EQ(sharesFile(b, a), GetParam().shared);
    std::fclose(a);
    std::fclose(b);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Shared,
    testing::Values(
        SharedCase{"OneFileOpenedTwice",
                   [](const fs::path& dir) {
                       std::FILE* a = created(dir / "a.txt");
                       return std::pair(a, std::fopen((dir / "a.txt").c_str(), "r"));
                   },
                   true},
        SharedCase{"AHardLink",
                   [](const fs::path& dir) {
                       std::FILE* a = created(dir / "a.txt");
                       fs::create_hard_link(dir / "a.txt", dir / "b.txt");
                       return std::pair(a, std::fopen((dir / "b.txt").c_str(), "a"));
                   },
                   true},
        SharedCase{"ADupedDescriptor",
                   [](const fs::path& dir) {
                       std::FILE* a = created(dir / "a.txt");
                       return std::pair(a, fdopen(dup(fileno(a)), "r"));
                   },
                   true},
        SharedCase{"ProcSelfFd",
                   [](const fs::path& dir) {
                       std::FILE* a = created(dir / "a.txt");
                       std::string path = "/proc/self/fd/" + std::to_string(fileno(a));
                       return std::pair(a, std::fopen(path.c_str(), "r"));
                   },
                   true},
        SharedCase{"TwoFiles",
                   [](const fs::path& dir) { return std::pair(created(dir / "a.txt"), created(dir / "b.txt")); },
                   false},
        SharedCase{"TheEndsOfOnePipe", [](const fs::path&) { return pipeEnds(); }, true},
        SharedCase{"APipeOpenedAgainThroughProc",
                   [](const fs::path&) {
                       auto [reader, writer] = pipeEnds();
                       std::fclose(writer);
                       std::string path = "/proc/self/fd/" + std::to_string(fileno(reader));
                       return std::pair(reader, std::fopen(path.c_str(), "r"));
                   },
                   true},
        SharedCase{"TwoPipes",
                   [](const fs::path&) {
                       auto [a, a2] = pipeEnds();
                       auto [b, b2] = pipeEnds();
                       std::fclose(a2);
                       std::fclose(b2);
                       return std::pair(a, b);
                   },
                   false},
        SharedCase{
            "TheNullDeviceTwice",
            [](const fs::path&) { return std::pair(std::fopen("/dev/null", "r"), std::fopen("/dev/null", "w")); },
            false},
        SharedCase{"AFileAndTheNullDevice",
                   [](const fs::path& dir) { return std::pair(created(dir / "a.txt"), std::fopen("/dev/null", "w")); },
                   false}),
    [](const auto& param) { return std::string(param.param.name); });

// Runs `body` in a child with descriptors `closed` closed at its start; the
// child's exit status tells which check failed (0: none).
int inChildWithClosed(std::initializer_list<int> closed, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        for (int fd : closed) close(fd);
        _exit(body());
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(StandardStreams, ClosedOnesAreFilledAndRemembered) {
    int failed = inChildWithClosed({0, 2}, [] {
        if (!guardStandardStreams()) return 1;
        for (int fd = 0; fd <= 2; ++fd)
            if (fcntl(fd, F_GETFD) == -1) return 2;
        if (!wasClosedAtStart(stdin) || wasClosedAtStart(stdout) || !wasClosedAtStart(stderr)) return 3;
        // A closed standard input is no text, and a file opened now never
        // takes a standard stream's number.
        if (openInput("-") != nullptr) return 4;
        std::FILE* file = std::fopen("/dev/null", "r");
        if (file == nullptr || fileno(file) <= 2) return 5;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

// A standard stream closed at start holds the null device as a placeholder:
// neither "-" nor any name that leads to that stream (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1) may stand for a file, while the null device
// named as itself may.
TEST(StandardStreams, AClosedOneIsNoFileUnderAnyName) {
    int failed = inChildWithClosed({0, 1}, [] {
        if (!guardStandardStreams() || !wasClosedAtStart(stdout)) return 1;
        for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
            OutputSet outputs;
            outputs.add(name, OutputKind::Text, true);
            if (!outputs.open({})) return 2;
        }
        for (const char* name : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"})
            if (openInput(name) != nullptr) return 3;
        OutputSet null;
        null.add("/dev/null", OutputKind::Text, true);
        if (null.open({}) || null.commit()) return 4;
        std::FILE* input = openInput("/dev/null");
        if (input == nullptr) return 5;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

TEST(StandardStreams, OpenOnesAreLeftAsTheyAre) {
    int failed = inChildWithClosed({}, [] {
        struct stat before, after;
        if (fstat(0, &before) != 0 || !guardStandardStreams() || fstat(0, &after) != 0) return 1;
        if (before.st_ino != after.st_ino || wasClosedAtStart(stdin)) return 2;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

// /dev/stdin opens standard input again: a pipe on standard input is the
// same pipe under either name.
TEST(StandardStreams, DevStdinIsStandardInput) {
    int failed = inChildWithClosed({}, [] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], 0) != 0) return 1;
        std::FILE* again = openInput("/dev/stdin");
        std::FILE* other = std::fopen("/dev/null", "r");
        if (again == nullptr || other == nullptr) return 2;
        if (!sharesFile(stdin, again)) return 3;
        if (sharesFile(stdin, other)) return 4;
        return 0;
    });
    EXPECT_EQ(failed, 0);
}

TEST(Terminal, APseudoTerminalIsOneAndAFileOrDeviceIsNot) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::FILE* terminal = std::fopen(ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(isTerminal(terminal));
    std::FILE* null = std::fopen("/dev/null", "w");
    std::FILE* file = std::tmpfile();
    EXPECT_FALSE(isTerminal(null));
    EXPECT_FALSE(isTerminal(file));
    // A terminal is never the same file as an output.
    EXPECT_FALSE(sharesFile(terminal, terminal));
    for (std::FILE* stream : {terminal, null, file}) std::fclose(stream);
    close(master);
}

}  // namespace
}  // namespace plor
