// What the end-to-end tests share: a fresh directory for each test holding
// the NOW IS THE TIME text as now.txt, file helpers, and the exact texts of
// plor's status messages.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_plor.hpp"

namespace plor::test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// A file of the source tree.
inline std::string sourceFile(const std::string& relative) { return readFile(fs::path(PLOR_SOURCE_DIR) / relative); }

inline const std::string Usage =
    "\nusage:\n    plor input-filename [output-filename]\n"
    "\n   if output-filename is omitted display appears \n"
    "   on the screen.\n\n";
inline const std::string NormalEnd = "\n\nzelk:  normal termination.\n";
inline const std::string AbnormalEnd = "zelk:  abnormal termination.\n";
inline const std::string ReportHead = "- ORSENTIK ver 2.0,  04/15/89 -\n\n      ....5...10...15...20...25\n    0 ";
inline const std::string NowText = "NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n";
inline const std::string ConsoleFailure =
    "\nUnable to open console for output!\n"
    "plor has no terminal to show it on: name an output file, or - for standard output.\n\n" +
    AbnormalEnd;

/// The failure message "Unable to WHAT, "NAME"!", the line of why when
/// there is one, and the abnormal end.
inline std::string failure(const std::string& what, const std::string& name, const std::string& why = "") {
    return "\nUnable to " + what + ", \"" + name + "\"!\n" + (why.empty() ? "" : why + "\n") + "\n" + AbnormalEnd;
}

/// The reasons a failure to open is told with, as a user reads them.
namespace why {
inline const std::string NoSuchFile = "There is no such file or folder.";
inline const std::string AFolder = "It is a folder.";
inline const std::string ClosedStream = "It is a standard stream that was closed when plor started.";
inline const std::string AnInput =
    "It is also an input of this run, and an output never overwrites what the run reads.";
inline const std::string AnotherOutput = "It is the same file as another output of this run.";
inline const std::string StandardOutputsFile =
    "It is the file that standard output writes to, where plor's messages or another output go.";
inline const std::string StandardErrorsFile =
    "It is the file that standard error writes to, where plor's messages and notes go.";
inline const std::string StandardOutputTaken = "Another output of this run goes to standard output.";
inline const std::string StandardOutputIsAnInput = "Standard output writes to an input of this run.";
inline const std::string StandardStreamsShareAFile =
    "Standard output and standard error are one file (> log 2>&1), so plor's messages would land "
    "inside the output; send standard error elsewhere (2>other.log), or name an output file.";
inline const std::string TooManyOpen = "The run has as many files open as the system lets it have.";
inline const std::string Denied = "Permission to it is denied.";
}  // namespace why

/// An option error: its line, the usage text and the pointer to --help.
inline std::string optionError(const std::string& what) {
    return "plor: " + what + "\nUsage: plor [OPTION]... INPUT [OUTPUT]\n" + "Try 'plor --help' for the options.\n";
}

/// A named pipe at `path` whose reader takes the first bytes written to it
/// and then leaves, as `head -c` would.
class LeavingReader {
public:
    explicit LeavingReader(fs::path path) : path_(std::move(path)) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        thread_ = std::thread([this] {
            int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            char first[100];
            got_ = read(fd, first, sizeof first);
            close(fd);
        });
    }
    LeavingReader(const LeavingReader&) = delete;
    LeavingReader& operator=(const LeavingReader&) = delete;
    ~LeavingReader() { finish(); }

    /// Waits for the reader, which a writer that never came would keep
    /// waiting: it is let go with a writer of its own. The bytes it read.
    ssize_t finish() {
        if (thread_.joinable()) {
            int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
            thread_.join();
        }
        return got_;
    }

private:
    fs::path path_;
    std::thread thread_;
    ssize_t got_ = -1;
};

class Cli : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plor-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        writeFile(dir_ / "now.txt", NowText);
    }
    void TearDown() override { fs::remove_all(dir_); }

public:
    Outcome run(const std::vector<std::string>& arguments, Console console = Console::Absent,
                StandardOutput out = StandardOutput::Collected) {
        return runPlor(arguments, dir_.string(), console, out);
    }
    Outcome run(const test::Run& how) { return runPlor(how, dir_.string()); }
    fs::path at(const std::string& name) const { return dir_ / name; }

protected:
    fs::path dir_;
};

}  // namespace plor::test
