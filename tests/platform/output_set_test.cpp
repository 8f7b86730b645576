// The run's outputs: an existing file is replaced only by a complete
// output, and only when every output of the set is complete; a failure, an
// abandon or a signal leaves every old file byte for byte as it was, with no
// new file left behind; modes and links are kept; devices, named pipes and a
// folder where no file can be made are written in place; and an output is
// never an input, another output or a standard stream's file, under any
// name.
#include <fcntl.h>
#include <signal.h>
#include <csignal>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/output_set.hpp"

namespace plor {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string OldText = "the old report, longer than the new one\n";
const std::string NewText = "new report\n";

class Output : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plor-output-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        writeFile(at("old.txt"), OldText);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    fs::path at(const std::string& name) const { return dir_ / name; }

    /// The new files that an output left anywhere in the test's folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            if (entry.path().filename().string().rfind(".plor-", 0) == 0) found.push_back(entry.path().string());
        return found;
    }

    fs::path dir_;
};

// One output, opened and committed as the run does it.
class OutputFile {
public:
    [[nodiscard]] bool open(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs) {
        set_.emplace();
        name_ = name;
        set_->add(name_.c_str(), kind, false);
        std::vector<FileIdentity> identities;
        for (std::FILE* input : inputs) identities.push_back(identityOf(input));
        return !set_->open(identities);
    }
    std::FILE* stream() const { return set_ ? set_->stream(0) : nullptr; }
    bool replaces() const { return set_->replaces(0); }
    [[nodiscard]] bool commit() { return !set_->commit(); }
    void abandon() { set_->abandon(); }

private:
    std::string name_;
    std::optional<OutputSet> set_;
};

void write(OutputFile& output, const std::string& text) {
    ASSERT_NE(output.stream(), nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), output.stream()), text.size());
    ASSERT_EQ(std::fflush(output.stream()), 0);
}

TEST_F(Output, ReplacesTheOldFileOnlyWhenCommitted) {
    OutputFile output;
    ASSERT_TRUE(output.open(at("old.txt").c_str(), OutputKind::Text, {}));
    EXPECT_TRUE(output.replaces());
    write(output, NewText);
    EXPECT_EQ(readFile(at("old.txt")), OldText) << "changed before the output was complete";
    EXPECT_EQ(leftovers().size(), 1u);
    EXPECT_TRUE(output.commit());
    EXPECT_EQ(output.stream(), nullptr);
    EXPECT_EQ(readFile(at("old.txt")), NewText);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Output, CreatesAFileThatWasNotThereWithTheUsualMode) {
    mode_t before = umask(022);
    OutputFile output;
    ASSERT_TRUE(output.open(at("fresh.txt").c_str(), OutputKind::Text, {}));
    umask(before);
    EXPECT_FALSE(fs::exists(at("fresh.txt")));
    write(output, NewText);
    EXPECT_TRUE(output.commit());
    EXPECT_EQ(readFile(at("fresh.txt")), NewText);
    EXPECT_EQ(fs::status(at("fresh.txt")).permissions(), static_cast<fs::perms>(0644));
}

// Whichever way the output ends short of a commit, the old file is as it
// was and the new one is gone.
enum class Ending { Abandoned, Destroyed, FailedWrite };

std::string endingName(Ending ending) {
    switch (ending) {
        case Ending::Abandoned: return "Abandoned";
        case Ending::Destroyed: return "Destroyed";
        case Ending::FailedWrite: return "FailedWrite";
    }
    return "";
}

class OutputEnding : public Output, public testing::WithParamInterface<Ending> {};

TEST_P(OutputEnding, LeavesTheOldFileByteForByte) {
    {
        OutputFile output;
        ASSERT_TRUE(output.open(at("old.txt").c_str(), OutputKind::Binary, {}));
        write(output, NewText);
        switch (GetParam()) {
            case Ending::Abandoned: output.abandon(); break;
            case Ending::Destroyed: break;
            case Ending::FailedWrite: {
                // The stream's file turns read-only under it: the last block
                // and the commit fail.
                int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
                ASSERT_GE(readOnly, 0);
                ASSERT_GE(dup2(readOnly, fileno(output.stream())), 0);
                close(readOnly);
                std::fputs("more", output.stream());
                EXPECT_FALSE(output.commit());
                break;
            }
        }
    }
    EXPECT_EQ(readFile(at("old.txt")), OldText);
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, OutputEnding,
                         testing::Values(Ending::Abandoned, Ending::Destroyed, Ending::FailedWrite),
                         [](const auto& param) { return endingName(param.param); });

TEST_F(Output, KeepsTheOldFilesMode) {
    for (auto mode : {0600, 0640, 0755}) {
        ASSERT_EQ(chmod(at("old.txt").c_str(), static_cast<mode_t>(mode)), 0);
        OutputFile output;
        ASSERT_TRUE(output.open(at("old.txt").c_str(), OutputKind::Text, {}));
        write(output, NewText);
        ASSERT_TRUE(output.commit());
        EXPECT_EQ(fs::status(at("old.txt")).permissions(), static_cast<fs::perms>(mode)) << mode;
    }
}

TEST_F(Output, FollowsASymbolicLinkWhichStaysALink) {
    fs::create_directory(at("sub"));
    writeFile(at("sub/target.txt"), OldText);
    fs::create_symlink("sub/target.txt", at("link.txt"));
    fs::create_symlink("../link.txt", at("sub/chain.txt"));  // a link to the link
    for (const char* name : {"link.txt", "sub/chain.txt"}) {
        OutputFile output;
        ASSERT_TRUE(output.open(at(name).c_str(), OutputKind::Text, {}));
        write(output, std::string(name) + "\n");
        ASSERT_TRUE(output.commit());
        EXPECT_TRUE(fs::is_symlink(at("link.txt")));
        EXPECT_TRUE(fs::is_symlink(at("sub/chain.txt")));
        EXPECT_EQ(readFile(at("sub/target.txt")), std::string(name) + "\n");
    }
    fs::create_symlink("sub/later.txt", at("dangling.txt"));
    OutputFile output;
    ASSERT_TRUE(output.open(at("dangling.txt").c_str(), OutputKind::Text, {}));
    write(output, NewText);
    ASSERT_TRUE(output.commit());
    EXPECT_TRUE(fs::is_symlink(at("dangling.txt")));
    EXPECT_EQ(readFile(at("sub/later.txt")), NewText);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Output, ANamedPipeIsWrittenInPlace) {
    ASSERT_EQ(mkfifo(at("out.fifo").c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = readFile(at("out.fifo")); });
    {
        OutputFile output;
        ASSERT_TRUE(output.open(at("out.fifo").c_str(), OutputKind::Text, {}));
        EXPECT_FALSE(output.replaces());
        write(output, NewText);
        EXPECT_TRUE(output.commit());
    }
    reader.join();
    EXPECT_EQ(got, NewText);
    EXPECT_TRUE(fs::is_fifo(at("out.fifo")));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Output, ACharacterDeviceIsWrittenInPlace) {
    OutputFile output;
    ASSERT_TRUE(output.open("/dev/null", OutputKind::Binary, {}));
    EXPECT_FALSE(output.replaces());
    write(output, NewText);
    EXPECT_TRUE(output.commit());
}

// Runs `body` in a child as a user other than root (root may make files
// in any folder and write any file), and returns its exit status.
int asAnotherUser(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(body());
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Opens `path` as another user and writes NewText: 0 when it was written in
// place and committed, 1 when it was not opened, 2 when it was replaced.
int writeInPlaceAsAnotherUser(const fs::path& path) {
    return asAnotherUser([&] {
        OutputFile output;
        if (!output.open(path.c_str(), OutputKind::Text, {})) return 1;
        if (output.replaces()) return 2;
        std::fputs(NewText.c_str(), output.stream());
        return output.commit() ? 0 : 3;
    });
}

TEST_F(Output, AFolderWhereNoFileCanBeMadeIsWrittenInPlace) {
    fs::create_directory(at("locked"));
    writeFile(at("locked/old.txt"), OldText);
    fs::permissions(at("locked/old.txt"), static_cast<fs::perms>(0666));
    fs::permissions(dir_, static_cast<fs::perms>(0755));
    fs::permissions(at("locked"), static_cast<fs::perms>(0555));
    EXPECT_EQ(writeInPlaceAsAnotherUser(at("locked/old.txt")), 0);
    EXPECT_EQ(readFile(at("locked/old.txt")), NewText);
    EXPECT_TRUE(leftovers().empty());
}

// A file that plor may not write is not taken over by a new file either.
TEST_F(Output, AFileThatMayNotBeWrittenStaysRefused) {
    fs::permissions(dir_, static_cast<fs::perms>(0777));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(at("old.txt").c_str(), 65534, 65534), 0);
    }
    fs::permissions(at("old.txt"), static_cast<fs::perms>(0444));
    EXPECT_EQ(writeInPlaceAsAnotherUser(at("old.txt")), 1);
    EXPECT_EQ(readFile(at("old.txt")), OldText);
    EXPECT_TRUE(leftovers().empty());
}

// Another user's file that plor may write keeps its owner: a new file
// could not have it, so the file is written in place.
TEST_F(Output, AnotherUsersFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
    fs::permissions(dir_, static_cast<fs::perms>(0777));
    ASSERT_EQ(chown(at("old.txt").c_str(), 65533, 65533), 0);
    fs::permissions(at("old.txt"), static_cast<fs::perms>(0666));
    EXPECT_EQ(writeInPlaceAsAnotherUser(at("old.txt")), 0);
    EXPECT_EQ(readFile(at("old.txt")), NewText);
    struct stat info;
    ASSERT_EQ(stat(at("old.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65533u);
    EXPECT_TRUE(leftovers().empty());
}

// A file with other hard links keeps them: its output is written to a new
// file like any other, the old text stays until the commit, and only then
// is the new one copied into the file that every name shares, its mode with
// it.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

TEST_F(Output, AFileWithOtherHardLinksTakesTheOutputOnlyWhenCommitted) {
    fs::create_hard_link(at("old.txt"), at("other-name.txt"));
    fs::permissions(at("old.txt"), static_cast<fs::perms>(0640));
    const ino_t before = inodeOf(at("old.txt"));
    OutputFile output;
    ASSERT_TRUE(output.open(at("old.txt").c_str(), OutputKind::Text, {}));
    EXPECT_TRUE(output.replaces());
    write(output, NewText);
    EXPECT_EQ(readFile(at("old.txt")), OldText) << "changed before the output was complete";
    EXPECT_EQ(leftovers().size(), 1u);
    EXPECT_TRUE(output.commit());
    for (const char* name : {"old.txt", "other-name.txt"}) {
        EXPECT_EQ(readFile(at(name)), NewText) << name;
        EXPECT_EQ(inodeOf(at(name)), before) << name;
    }
    EXPECT_EQ(fs::hard_link_count(at("old.txt")), 2u);
    EXPECT_EQ(fs::status(at("old.txt")).permissions(), static_cast<fs::perms>(0640));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Output, AnInputUnderAnyNameIsRefusedAndNothingIsMade) {
    fs::create_hard_link(at("old.txt"), at("hard.txt"));
    fs::create_symlink("old.txt", at("soft.txt"));
    std::FILE* input = std::fopen(at("old.txt").c_str(), "rb");
    ASSERT_NE(input, nullptr);
    for (const char* name : {"old.txt", "hard.txt", "soft.txt"}) {
        OutputFile output;
        EXPECT_FALSE(output.open(at(name).c_str(), OutputKind::Text, {input})) << name;
        EXPECT_EQ(output.stream(), nullptr);
    }
    std::fclose(input);
    EXPECT_EQ(readFile(at("old.txt")), OldText);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Output, AFolderIsNoOutput) {
    fs::create_directory(at("sub"));
    OutputFile output;
    EXPECT_FALSE(output.open(at("sub").c_str(), OutputKind::Text, {}));
    EXPECT_TRUE(leftovers().empty());
}

// Two outputs of one set that lead to one file, under any name, are
// refused before anything is made, and the file stays as it was; so are two
// names for one file still to be made.
TEST_F(Output, TwoOutputsOfOneFileAreRefused) {
    fs::create_symlink("old.txt", at("soft.txt"));
    fs::create_hard_link(at("old.txt"), at("hard.txt"));
    const std::string old = at("old.txt").string();
    const std::string fresh = at("fresh.txt").string();
    const std::string pairs[][2] = {
        {old, (dir_ / "." / "old.txt").string()},
        {old, at("soft.txt").string()},
        {old, at("hard.txt").string()},
        {fresh, (dir_ / "." / "fresh.txt").string()},
        {fresh, (dir_ / ".." / dir_.filename() / "fresh.txt").string()},
    };
    for (const auto& pair : pairs) {
        OutputSet outputs;
        outputs.add(pair[0].c_str(), OutputKind::Text, false);
        outputs.add(pair[1].c_str(), OutputKind::Text, false);
        const std::optional<OutputFailure> failure = outputs.open({});
        ASSERT_TRUE(failure) << pair[1];
        EXPECT_EQ(failure->at, 1u) << pair[1];
        EXPECT_EQ(readFile(at("old.txt")), OldText);
        EXPECT_FALSE(fs::exists(at("fresh.txt")));
        EXPECT_TRUE(leftovers().empty());
    }
    // Apart, the same names open.
    OutputSet apart;
    apart.add(old.c_str(), OutputKind::Text, false);
    apart.add(fresh.c_str(), OutputKind::Text, false);
    EXPECT_FALSE(apart.open({}));
}

// The file standard error writes to is no output (2>>log.txt): the
// messages and the output would land over each other.
TEST_F(Output, StandardErrorsFileIsNoOutput) {
    const int saved = dup(2);
    ASSERT_GE(saved, 0);
    const int log = open(at("old.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    ASSERT_EQ(dup2(log, 2), 2);
    OutputSet outputs;
    const std::string name = at("soft.txt").string();
    fs::create_symlink("old.txt", at("soft.txt"));
    outputs.add(name.c_str(), OutputKind::Text, false);
    const bool refused = outputs.open({}).has_value();
    dup2(saved, 2);
    close(saved);
    close(log);
    EXPECT_TRUE(refused);
    EXPECT_EQ(readFile(at("old.txt")), OldText);
    EXPECT_TRUE(leftovers().empty());
}

// Either every file is replaced or none: a later output that fails to
// write keeps the earlier one's old file too.
TEST_F(Output, OneFailedOutputKeepsEveryOldFile) {
    writeFile(at("second.txt"), OldText);
    // The third output has another hard link, which must share it still.
    fs::create_hard_link(at("second.txt"), at("second-link.txt"));
    const std::string first = at("old.txt").string(), second = at("second.txt").string();
    const std::string fresh = at("fresh.txt").string();
    for (std::size_t failing : {0u, 1u, 2u}) {
        OutputSet outputs;
        outputs.add(first.c_str(), OutputKind::Binary, false);
        outputs.add(fresh.c_str(), OutputKind::Binary, false);
        outputs.add(second.c_str(), OutputKind::Binary, false);
        ASSERT_FALSE(outputs.open({}));
        for (std::size_t k = 0; k < 3; ++k) ASSERT_GE(std::fputs(NewText.c_str(), outputs.stream(k)), 0);
        // The failing output's file turns read-only under it.
        int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(dup2(readOnly, fileno(outputs.stream(failing))), 0);
        close(readOnly);
        std::fputs("more", outputs.stream(failing));
        const std::optional<OutputFailure> failure = outputs.commit();
        ASSERT_TRUE(failure) << failing;
        EXPECT_EQ(failure->at, failing);
        EXPECT_EQ(readFile(at("old.txt")), OldText) << failing;
        EXPECT_EQ(readFile(at("second.txt")), OldText) << failing;
        EXPECT_EQ(inodeOf(at("second.txt")), inodeOf(at("second-link.txt"))) << failing;
        EXPECT_FALSE(fs::exists(at("fresh.txt"))) << failing;
        EXPECT_TRUE(leftovers().empty()) << failing;
    }
}

// An output copied into a file with other hard links, reached through a
// symbolic link, is cut to its own length: no tail of the longer old text
// stays, and the symbolic link stays one.
TEST_F(Output, ACopyIntoALinkedFileLeavesNoTailOfTheOldText) {
    fs::create_hard_link(at("old.txt"), at("hard.txt"));
    fs::create_symlink("old.txt", at("soft.txt"));
    OutputFile output;
    ASSERT_TRUE(output.open(at("soft.txt").c_str(), OutputKind::Text, {}));
    write(output, NewText);
    ASSERT_TRUE(output.commit());
    EXPECT_EQ(readFile(at("hard.txt")), NewText);
    EXPECT_TRUE(fs::is_symlink(at("soft.txt")));
    EXPECT_TRUE(leftovers().empty());
}

// Starts the holder on `outputs`, with every signal at its default action
// but those in `ignored`, and waits until its outputs are open: it opens the
// pipe for reading only after them, so a writer can open it once that is
// done. Returns the pipe's writer; a holder that failed has ended.
pid_t startHolder(const fs::path& fifo, const std::vector<std::string>& outputs, const std::vector<int>& ignored,
                  int& writer) {
    std::vector<std::string> words = {PLOR_OUTPUT_HOLDER, fifo.string()};
    words.insert(words.end(), outputs.begin(), outputs.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // The test's own dispositions are not the holder's (a shell in the
        // background ignores SIGINT).
        for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
        for (int signal : ignored) std::signal(signal, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(PLOR_OUTPUT_HOLDER, argv.data());
        _exit(127);
    }
    writer = -1;
    int status = 0;
    while ((writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        if (errno != ENXIO || waitpid(child, &status, WNOHANG) != 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return child;
}

// Every terminating signal that can be caught, while the new files are
// written: plor ends by the signal, every new file is removed and the old
// file is as it was. SIGXFSZ is not among them: it is ignored, so that the
// write fails and is told.
class OutputSignal : public Output, public testing::WithParamInterface<int> {};

TEST_P(OutputSignal, RemovesEveryNewFileAndEndsByTheSignal) {
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    // The old file has another hard link: it too waits for the commit.
    fs::create_hard_link(at("old.txt"), at("old-link.txt"));
    int writer;
    pid_t child = startHolder(at("in.fifo"), {at("old.txt").string(), at("fresh.txt").string()}, {}, writer);
    ASSERT_GT(child, 0) << "the holder did not open its outputs";
    ASSERT_EQ(::write(writer, NewText.data(), NewText.size()), static_cast<ssize_t>(NewText.size()));
    EXPECT_EQ(leftovers().size(), 2u);
    ASSERT_EQ(kill(child, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(readFile(at("old.txt")), OldText);
    EXPECT_EQ(inodeOf(at("old.txt")), inodeOf(at("old-link.txt")));
    EXPECT_FALSE(fs::exists(at("fresh.txt")));
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, OutputSignal,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                         SIGPROF, SIGXCPU, SIGPOLL, SIGPWR, SIGABRT, SIGBUS, SIGSEGV, SIGSYS),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

// A signal ignored when the run began (nohup, trap '' TERM) stays ignored:
// the holder goes on and commits what it was given.
TEST_F(Output, ASignalIgnoredAtStartStaysIgnored) {
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    int writer;
    pid_t child = startHolder(at("in.fifo"), {at("old.txt").string()}, {SIGTERM, SIGHUP}, writer);
    ASSERT_GT(child, 0) << "the holder did not open its outputs";
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_EQ(kill(child, SIGHUP), 0);
    ASSERT_EQ(::write(writer, NewText.data(), NewText.size()), static_cast<ssize_t>(NewText.size()));
    close(writer);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(at("old.txt")), NewText);
    EXPECT_TRUE(leftovers().empty());
}

// Without a signal, the holder's outputs are the pipe's text.
TEST_F(Output, TheHolderCommitsWhatItWasGiven) {
    ASSERT_EQ(mkfifo(at("in.fifo").c_str(), 0600), 0);
    int writer;
    pid_t child = startHolder(at("in.fifo"), {at("old.txt").string(), at("fresh.txt").string()}, {}, writer);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::write(writer, NewText.data(), NewText.size()), static_cast<ssize_t>(NewText.size()));
    close(writer);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(at("old.txt")), NewText);
    EXPECT_EQ(readFile(at("fresh.txt")), NewText);
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace
}  // namespace plor
