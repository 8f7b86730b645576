// plor when the system lets it down part-way through a run: a read error in
// the middle of the text, a disk that fills late in the report, a close that
// reports a lost write, a console that stops taking output, and a standard
// output that takes no message, however it is buffered. Each run must say
// what failed and end with status 1; an existing report file is left as it
// was (the new one is written beside it and only a complete one replaces
// it), and the console keeps what was written before the fault.
//
// The faults come from the fault_injection library, preloaded into plor.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/reference_listing.hpp"
#include "support/cli_fixture.hpp"

#ifndef PLOR_FAULT_LIBRARY
#error "PLOR_FAULT_LIBRARY must name the fault injection library"
#endif

namespace plor {
namespace {

using namespace test;

const std::string ConsoleWriteFailure = "\nUnable to write to console!\n\n" + AbnormalEnd;

// The sanitizer's runtime insists on being the first library loaded, and
// both the fault library and stdbuf's are preloaded ahead of it.
void allowPreloading(test::Run& run) {
    if (PLOR_SANITIZED) run.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
}

// The settings that load the fault library into plor and make the calls
// `on` the file `name` fail with `error` after `after` bytes.
std::vector<std::string> faultSettings(const std::string& name, const std::string& on, std::uint64_t after,
                                       int error = EIO) {
    return {std::string("LD_PRELOAD=") + PLOR_FAULT_LIBRARY, "PLOR_FAULT_FILE=" + name, "PLOR_FAULT_ON=" + on,
            "PLOR_FAULT_AFTER=" + std::to_string(after), "PLOR_FAULT_ERRNO=" + std::to_string(error)};
}

// Some 400 KB of text, most of it counted: its report runs to about 500 KB,
// several blocks of reading and of writing.
const std::string& examText() {
    static const std::string text = [] {
        const std::string line = "CQ CQ DE W1AW, the quick brown fox jumps over 13 lazy dogs? 73 $5 @ 4/9 - ok.\n";
        std::string t;
        while (t.size() < 400000) t += line;
        return t;
    }();
    return text;
}

// A fresh directory for each test, holding the long text as exam.txt.
class Faults : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        writeFile(at("exam.txt"), examText());
    }

    /// The report plor writes for the text when nothing fails.
    std::string faultlessReport() {
        test::Run clean;
        clean.arguments = {"exam.txt", "clean.txt"};
        Outcome outcome = run(clean);
        EXPECT_EQ(outcome.exitStatus, 0);
        return readFile(at("clean.txt"));
    }
};

// With the library loaded and a fault set beyond the end of the text or the
// report, plor runs as ever: what the cases below see comes from the fault.
TEST_F(Faults, LibraryAloneChangesNothing) {
    const std::string full = faultlessReport();
    const struct {
        const char* name;
        const char* on;
    } faults[] = {{"exam.txt", "read"}, {"out.txt", "write"}};
    for (const auto& fault : faults) {
        test::Run r;
        r.arguments = {"exam.txt", "out.txt"};
        r.environment = faultSettings(fault.name, fault.on, 1000000000);
        allowPreloading(r);
        Outcome outcome = run(r);
        EXPECT_EQ(outcome.standardOutput, NormalEnd) << fault.on;
        EXPECT_EQ(outcome.exitStatus, 0) << fault.on;
        EXPECT_TRUE(readFile(at("out.txt")) == full) << fault.on;
    }
}

// Where the fault comes, in bytes: counted from the start of the file, or
// back from its end (of the text for reads, of the report for writes).
struct Mark {
    bool fromEnd;
    std::uint64_t bytes;
    std::uint64_t offsetIn(std::uint64_t size) const { return fromEnd ? size - bytes : bytes; }
};
constexpr Mark fromStart(std::uint64_t bytes) { return {false, bytes}; }
constexpr Mark beforeEnd(std::uint64_t bytes) { return {true, bytes}; }

enum class Target { Text, ReportFile, Console };

enum class Kept {
    ReportUpToTheMark,  // the report cut at the mark, on the console
    OldReport,          // the report file as it was before the run
    WholeReport,
};

// A report file from an earlier run, which a failed run must leave alone.
const std::string OldReport = "the report of an earlier run\n";

// The new file a report is written to, beside the report file, before it
// replaces it.
const std::string NewReportFile = "*.plor-*";

struct FaultCase {
    const char* name;
    Target target;
    const char* on;  // read, write or close
    Mark mark;
    int error;
    std::string standardOutput;
    int exitStatus;
    Kept kept;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultsPartWay : public Faults, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultsPartWay, AreToldAndKeepWhatWasWritten) {
    const FaultCase& c = GetParam();
    const std::string& text = examText();
    const std::string full = faultlessReport();
    const std::string listing = test::referenceListing(text).text;
    ASSERT_TRUE(full.compare(0, listing.size(), listing) == 0) << "the report opens otherwise";
    ASSERT_GT(full.size(), 400000u);

    test::Run r;
    r.arguments = {"exam.txt"};
    if (c.target == Target::Console)
        r.console = Console::Terminal;
    else
        r.arguments.push_back("out.txt");
    writeFile(at("out.txt"), OldReport);
    const std::string file = c.target == Target::Text         ? "exam.txt"
                             : c.target == Target::ReportFile ? NewReportFile
                                                              : "/dev/tty";
    const std::uint64_t mark = c.mark.offsetIn(c.target == Target::Text ? text.size() : full.size());
    r.environment = faultSettings(file, c.on, mark, c.error);
    allowPreloading(r);
    Outcome outcome = run(r);

    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, 0);
    std::string expected = c.kept == Kept::OldReport           ? OldReport
                           : c.kept == Kept::ReportUpToTheMark ? full.substr(0, mark)
                                                               : full;
    std::string kept = c.target == Target::Console ? outcome.console : readFile(at("out.txt"));
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_TRUE(kept == expected) << "what was kept first differs at byte "
                                  << std::mismatch(kept.begin(), kept.end(), expected.begin(), expected.end()).first -
                                         kept.begin();
}

const std::string ReadFailure = failure("read input file", "exam.txt");
const std::string WriteFailure = failure("write output file", "out.txt");

INSTANTIATE_TEST_SUITE_P(Runs, FaultsPartWay,
                         testing::Values(FaultCase{"ReadFailsAtOnce", Target::Text, "read", fromStart(0), EIO,
                                                   ReadFailure, 1, Kept::OldReport},
                                         FaultCase{"ReadFailsInTheSecondBlock", Target::Text, "read", fromStart(70000),
                                                   EIO, ReadFailure, 1, Kept::OldReport},
                                         FaultCase{"ReadFailsRightAfterTwoFullBlocks", Target::Text, "read",
                                                   fromStart(131072), EIO, ReadFailure, 1, Kept::OldReport},
                                         FaultCase{"ReadFailsWhereTheTextEnds", Target::Text, "read", beforeEnd(0), EIO,
                                                   ReadFailure, 1, Kept::OldReport},
                                         FaultCase{"DiskIsFullAtOnce", Target::ReportFile, "write", fromStart(0),
                                                   ENOSPC, WriteFailure, 1, Kept::OldReport},
                                         FaultCase{"DiskFillsLateInTheReport", Target::ReportFile, "write",
                                                   fromStart(300000), ENOSPC, WriteFailure, 1, Kept::OldReport},
                                         FaultCase{"LastByteOfTheReportIsLost", Target::ReportFile, "write",
                                                   beforeEnd(1), EIO, WriteFailure, 1, Kept::OldReport},
                                         FaultCase{"ReportThatJustFitsIsComplete", Target::ReportFile, "write",
                                                   beforeEnd(0), EIO, NormalEnd, 0, Kept::WholeReport},
                                         FaultCase{"CloseOfTheReportFails", Target::ReportFile, "close", fromStart(0),
                                                   EIO, WriteFailure, 1, Kept::OldReport},
                                         FaultCase{"ConsoleFailsPartWay", Target::Console, "write", fromStart(100000),
                                                   EIO, ConsoleWriteFailure, 1, Kept::ReportUpToTheMark},
                                         FaultCase{"CloseOfTheConsoleFails", Target::Console, "close", fromStart(0),
                                                   EIO, ConsoleWriteFailure, 1, Kept::WholeReport}),
                         [](const auto& param) { return std::string(param.param.name); });

// Standard output that takes no message: the status must say so whatever the
// outcome, and whether the messages go out at once, by the line or at the end.
struct Buffering {
    const char* name;
    std::vector<std::string> wrapper;
};

struct Situation {
    const char* name;
    std::vector<std::string> arguments;
    bool writesReport;  // to out.txt, which must then hold the whole report
};

enum class Undelivered {
    FullDevice,          // /dev/full: every write fails with ENOSPC
    ClosedPipeIgnoring,  // a pipe with no reader, SIGPIPE ignored: EPIPE
};

void PrintTo(const Buffering& b, std::ostream* os) { *os << b.name; }
void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }
void PrintTo(Undelivered u, std::ostream* os) { *os << (u == Undelivered::FullDevice ? "full device" : "closed pipe"); }

using StandardOutputCase = std::tuple<Buffering, Situation, Undelivered>;

class FaultsOfStandardOutput : public Faults, public testing::WithParamInterface<StandardOutputCase> {};

TEST_P(FaultsOfStandardOutput, EndWithStatusOne) {
    const auto& [buffering, situation, undelivered] = GetParam();
    writeFile(at("now.txt"), "NOW IS THE TIME FOR ALL GOOD MEN, 73.\r\n");
    test::Run r;
    r.arguments = situation.arguments;
    // A signal ignored when a program starts stays ignored in it.
    if (undelivered == Undelivered::ClosedPipeIgnoring) r.wrapper = {"sh", "-c", "trap '' PIPE; exec \"$@\"", "sh"};
    r.wrapper.insert(r.wrapper.end(), buffering.wrapper.begin(), buffering.wrapper.end());
    r.standardOutput = undelivered == Undelivered::FullDevice ? StandardOutput::Full : StandardOutput::Closed;
    allowPreloading(r);
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.standardError, "");
    // A lost status message must not cost the report.
    if (situation.writesReport) {
        EXPECT_EQ(readFile(at("out.txt")), readFile(fs::path(PLOR_SOURCE_DIR) / "tests/golden/now.report"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FaultsOfStandardOutput,
    testing::Combine(testing::Values(Buffering{"FullyBuffered", {}}, Buffering{"Unbuffered", {"stdbuf", "-o0"}},
                                     Buffering{"LineBuffered", {"stdbuf", "-oL"}}),
                     testing::Values(Situation{"Usage", {}, false},
                                     Situation{"NormalEnd", {"now.txt", "out.txt"}, true},
                                     Situation{"InputMissing", {"absent.txt", "out.txt"}, false},
                                     Situation{"InputUnreadable", {"/proc/self/mem", "out.txt"}, false},
                                     Situation{"ReportNotOpened", {"now.txt", "nodir/out.txt"}, false},
                                     Situation{"ReportNotWritten", {"now.txt", "/dev/full"}, false},
                                     Situation{"NoConsole", {"now.txt"}, false}),
                     testing::Values(Undelivered::FullDevice, Undelivered::ClosedPipeIgnoring)),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name +
               (std::get<2>(param.param) == Undelivered::FullDevice ? "ToAFullDevice" : "ToAClosedPipe");
    });

// The status stream's close is the last word on whether the outcome reached
// the user: a close that fails after everything was flushed is a failure.
TEST_F(Faults, StatusStreamWhoseCloseFailsIsAFailure) {
    test::Run r;
    r.arguments = {"now.txt", "out.txt"};
    r.environment = faultSettings("/dev/stdout", "close", 0);
    allowPreloading(r);
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report"));
}

// The same faults in every job: a text that fails to read part-way, a disk
// that fills late in the output, an output whose close fails.
struct JobFault {
    const char* name;
    std::vector<std::string> options;  // before INPUT OUTPUT
    const char* input;
    std::uint64_t readMark;  // bytes of the input read before its read fails
    const char* readFile;    // the text whose read fails
    const char* readFailure;
};

struct OutputFault {
    const char* name;
    const char* on;
    bool onInput;  // the fault is on the job's readFile, else on the output
};

void PrintTo(const JobFault& j, std::ostream* os) { *os << j.name; }
void PrintTo(const OutputFault& f, std::ostream* os) { *os << f.name; }

class FaultsOfEveryJob : public Faults, public testing::WithParamInterface<std::tuple<JobFault, OutputFault>> {};

TEST_P(FaultsOfEveryJob, AreToldWithStatusOne) {
    const auto& [job, fault] = GetParam();
    test::Run r;
    r.arguments = job.options;
    r.arguments.insert(r.arguments.end(), {job.input, "out.file"});
    if (fault.onInput)
        r.environment = faultSettings(job.readFile, "read", job.readMark);
    else if (std::string(fault.on) == "write")
        r.environment = faultSettings(NewReportFile, "write", 30000, ENOSPC);
    else
        r.environment = faultSettings(NewReportFile, "close", 0);
    allowPreloading(r);
    writeFile(at("test.txt"), examText());
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.standardOutput,
              fault.onInput ? failure(job.readFailure, job.readFile) : failure("write output file", "out.file"));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(readFile(at("exam.txt")), examText());
    EXPECT_FALSE(fs::exists(at("out.file")));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FaultsOfEveryJob,
    testing::Combine(
        testing::Values(JobFault{"Report", {}, "exam.txt", 70000, "exam.txt", "read input file"},
                        JobFault{"Record", {"--record=20"}, "now.txt", 10, "now.txt", "read input file"},
                        JobFault{"GradeTheTest", {"--grade=now.txt"}, "exam.txt", 70000, "exam.txt", "read input file"},
                        // A test as long as the copy, so that the grading's report
                        // is long: what stands around a copy is left out of it.
                        JobFault{
                            "GradeTheCopy", {"--grade=exam.txt"}, "test.txt", 70000, "exam.txt", "read copy file"}),
        testing::Values(OutputFault{"ReadFailsPartWay", "read", true}, OutputFault{"DiskFillsLate", "write", false},
                        OutputFault{"CloseFails", "close", false})),
    [](const auto& param) { return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name; });

// The run's outputs as one transaction: a quiz or CSV that fails to open,
// to write or to be renamed leaves every old file as it was (the text or
// gradings beside it too), names the output that failed, and leaves no new
// file behind.
struct TransactionFault {
    const char* name;
    std::vector<std::string> arguments;
    const char* further;  // the quiz or CSV, which the fault is on
    const char* on;       // open, write or rename
    int error;
    const char* told;  // what failed, for the message
};

void PrintTo(const TransactionFault& f, std::ostream* os) { *os << f.name; }

class TransactionFaults : public Faults, public testing::WithParamInterface<TransactionFault> {};

TEST_P(TransactionFaults, LeaveEveryOldFileAsItWas) {
    const TransactionFault& fault = GetParam();
    writeFile(at("out.txt"), OldReport);
    writeFile(at("copy.txt"), "CQ CQ DE W1AW\n");
    const bool existing = std::string(fault.on) != "rename";
    if (existing) writeFile(at(fault.further), OldReport);
    // Both new files take the write fault: the first, the job's own output,
    // is let through whole, as a faultless run writes it.
    std::uint64_t after = 0;
    if (std::string(fault.on) == "write") {
        test::Run clean;
        clean.arguments = fault.arguments;
        clean.arguments.back() = "clean.txt";
        EXPECT_EQ(run(clean).exitStatus, 0);
        after = readFile(at("clean.txt")).size();
        if (existing) writeFile(at(fault.further), OldReport);
    }
    test::Run r;
    r.arguments = fault.arguments;
    const std::string pattern = std::string(fault.on) == "write"  ? NewReportFile
                                : std::string(fault.on) == "open" ? fault.further
                                                                  : std::string("*") + fault.further;
    r.environment = faultSettings(pattern, fault.on, after, fault.error);
    allowPreloading(r);
    Outcome outcome = run(r);
    // An open is refused with its reason (EACCES); a failed write is told as that.
    const std::string why = std::string(fault.on) == "open" ? why::Denied : "";
    EXPECT_EQ(outcome.standardOutput, failure(fault.told, fault.further, why));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("out.txt")), OldReport);
    if (existing) {
        EXPECT_EQ(readFile(at(fault.further)), OldReport);
    } else {
        EXPECT_FALSE(fs::exists(at(fault.further)));
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename() != "clean.txt") {
            EXPECT_NE(entry.path().filename().string().rfind(".plor-", 0), 0u) << entry.path();
        }
    }
}

const std::vector<std::string> Compose = {"--compose=7", "--quiz=quiz.txt", "out.txt"};
const std::vector<std::string> Session = {"--grade=copy.txt", "--grade=copy.txt", "--summary=s.csv", "now.txt",
                                          "out.txt"};

INSTANTIATE_TEST_SUITE_P(
    Outputs, TransactionFaults,
    testing::Values(TransactionFault{"QuizFailsToOpen", Compose, "quiz.txt", "open", EACCES, "open quiz file"},
                    TransactionFault{"QuizFailsToWrite", Compose, "quiz.txt", "write", ENOSPC, "write quiz file"},
                    TransactionFault{"QuizFailsToBeRenamed", Compose, "quiz.txt", "rename", EIO, "write quiz file"},
                    TransactionFault{"CsvFailsToOpen", Session, "s.csv", "open", EACCES, "open summary file"},
                    TransactionFault{"CsvFailsToWrite", Session, "s.csv", "write", ENOSPC, "write summary file"},
                    TransactionFault{"CsvFailsToBeRenamed", Session, "s.csv", "rename", EIO, "write summary file"}),
    [](const auto& param) { return std::string(param.param.name); });

// An output with a second hard link is written to a new file like any
// other and copied into the linked file only once every output of the run
// is complete: a failing other output, a full disk, the size limit, or no
// room for the copy leave the old file as it was, shared by both names,
// and no new file behind.
struct LinkedFault {
    const char* name;
    std::vector<std::string> arguments;
    const char* linked;              // the output that has a second hard link
    std::vector<std::string> fault;  // the fault library's settings, if any
    const char* wrapper;             // a shell command that runs plor ("$@")
    std::string told;
};

void PrintTo(const LinkedFault& f, std::ostream* os) { *os << f.name; }

class LinkedOutputFaults : public Faults, public testing::WithParamInterface<LinkedFault> {};

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

TEST_P(LinkedOutputFaults, LeaveTheLinkedFileAsItWas) {
    const LinkedFault& c = GetParam();
    writeFile(at(c.linked), OldReport);
    fs::create_hard_link(at(c.linked), at("second-name"));
    test::Run r;
    r.arguments = c.arguments;
    r.environment = c.fault;
    if (!c.fault.empty()) allowPreloading(r);
    r.wrapper = {"sh", "-c", c.wrapper, "sh"};
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput, c.told);
    EXPECT_EQ(readFile(at(c.linked)), OldReport);
    EXPECT_EQ(inodeOf(at(c.linked)), inodeOf(at("second-name")));
    EXPECT_EQ(fs::hard_link_count(at(c.linked)), 2u);
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".plor-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Outputs, LinkedOutputFaults,
                         testing::Values(LinkedFault{"AnotherOutputFails",
                                                     {"--compose=7", "--quiz=/dev/full", "linked.txt"},
                                                     "linked.txt",
                                                     {},
                                                     "exec \"$@\"",
                                                     failure("write quiz file", "/dev/full")},
                                         LinkedFault{"TheDiskFillsWhileItIsWritten",
                                                     {"exam.txt", "linked.txt"},
                                                     "linked.txt",
                                                     faultSettings(NewReportFile, "write", 4096, ENOSPC),
                                                     "exec \"$@\"",
                                                     failure("write output file", "linked.txt")},
                                         LinkedFault{"NoRoomForTheCopy",
                                                     {"exam.txt", "linked.txt"},
                                                     "linked.txt",
                                                     faultSettings("linked.txt", "reserve", 0, ENOSPC),
                                                     "exec \"$@\"",
                                                     failure("write output file", "linked.txt")},
                                         LinkedFault{"PastTheSizeLimit",
                                                     {"--record=20", "now.txt", "linked.wav"},
                                                     "linked.wav",
                                                     {},
                                                     "ulimit -f 8; exec \"$@\"",
                                                     failure("write output file", "linked.wav")}),
                         [](const auto& param) { return std::string(param.param.name); });

// A copy into the linked file that fails part-way (an I/O error after the
// room was reserved) cannot give the old text back: it is told, and the
// whole output is kept in the new file that the message names.
TEST_F(Faults, ACopyIntoALinkedFileThatFailsKeepsTheWholeOutput) {
    writeFile(at("linked.txt"), OldReport);
    fs::create_hard_link(at("linked.txt"), at("second-name"));
    test::Run r;
    r.arguments = {"now.txt", "linked.txt"};
    r.environment = faultSettings("linked.txt", "write", 10, EIO);
    allowPreloading(r);
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.exitStatus, 1);
    const std::string head =
        "\nUnable to write output file, \"linked.txt\"!\n"
        "The copy into the file, whose other hard links share it, failed part-way; the whole output is kept "
        "in ./";
    ASSERT_EQ(outcome.standardOutput.compare(0, head.size(), head), 0) << outcome.standardOutput;
    const std::size_t end = outcome.standardOutput.find(".\n\n", head.size());
    ASSERT_NE(end, std::string::npos);
    const std::string kept = outcome.standardOutput.substr(head.size(), end - head.size());
    EXPECT_EQ(kept.rfind(".plor-", 0), 0u) << kept;
    EXPECT_EQ(outcome.standardOutput.substr(end), ".\n\n" + AbnormalEnd);
    EXPECT_EQ(readFile(at(kept)), sourceFile("tests/golden/now.report"));
    EXPECT_EQ(inodeOf(at("linked.txt")), inodeOf(at("second-name")));
}

// A file that the rename cannot replace (a bind-mounted file gives EBUSY,
// a sticky folder EPERM) is written in place from the finished new file:
// the run succeeds and the file holds the new output.
TEST_F(Faults, AnOldFileTheRenameCannotReplaceIsWrittenInPlace) {
    writeFile(at("out.txt"), OldReport);
    for (int error : {EBUSY, EPERM}) {
        test::Run r;
        r.arguments = {"now.txt", "out.txt"};
        r.environment = faultSettings("*out.txt", "rename", 0, error);
        allowPreloading(r);
        Outcome outcome = run(r);
        EXPECT_EQ(outcome.standardOutput, NormalEnd) << error;
        EXPECT_EQ(outcome.exitStatus, 0) << error;
        EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report")) << error;
    }
}

// Too many files open is told as that, not as a file that would not open.
TEST_F(Faults, TooManyOpenFilesIsToldAsThat) {
    for (int error : {EMFILE, ENFILE}) {
        test::Run r;
        r.arguments = {"--grade=now.txt", "exam.txt", "out.txt"};
        r.environment = faultSettings("now.txt", "open", 0, error);
        allowPreloading(r);
        Outcome outcome = run(r);
        EXPECT_EQ(outcome.standardOutput, failure("open copy file", "now.txt", why::TooManyOpen));
        EXPECT_EQ(outcome.exitStatus, 1);
    }
}

// The new file is created readable by its owner alone and only then given
// the old file's mode: were it created with the old file's mode, or 0666
// less the umask, another user watching the folder could read it before it
// had its mode (a 0600 report read by all). The fault library refuses any
// looser creation, which would send the output in place, keeping the inode.
TEST_F(Faults, TheNewFileIsCreatedForItsOwnerAlone) {
    for (const char* old : {"0644", "0600", ""}) {
        const bool existed = old[0] != '\0';
        fs::remove(at("out.txt"));
        ino_t before = 0;
        if (existed) {
            writeFile(at("out.txt"), OldReport);
            fs::permissions(at("out.txt"), static_cast<fs::perms>(std::stoi(old, nullptr, 8)));
            struct stat info;
            ASSERT_EQ(stat(at("out.txt").c_str(), &info), 0);
            before = info.st_ino;
        }
        test::Run r;
        r.wrapper = {"sh", "-c", "umask 022; exec \"$@\"", "sh"};
        r.arguments = {"now.txt", "out.txt"};
        r.environment = faultSettings(NewReportFile, "loosemode", 0, EACCES);
        allowPreloading(r);
        Outcome outcome = run(r);
        EXPECT_EQ(outcome.exitStatus, 0) << old;
        EXPECT_EQ(readFile(at("out.txt")), sourceFile("tests/golden/now.report")) << old;
        struct stat after;
        ASSERT_EQ(stat(at("out.txt").c_str(), &after), 0);
        if (existed) {
            EXPECT_NE(after.st_ino, before) << old << ": written in place, not replaced";
            EXPECT_EQ(after.st_mode & 07777, static_cast<mode_t>(std::stoi(old, nullptr, 8))) << old;
        } else {
            EXPECT_EQ(after.st_mode & 07777, 0644u);
        }
    }
}

// A grading that the system cannot give the memory for is told as that, and
// leaves an existing output as it was, never an abort and an emptied file.
TEST_F(Faults, GradingPastTheMemoryLimitIsToldAndLeavesTheOutput) {
    if (PLOR_SANITIZED) GTEST_SKIP() << "the sanitizers' runtime needs more address space";
    std::string test(1 << 20, 'A'), copy;
    for (std::size_t at = 0; at < test.size(); ++at) test[at] = "ABCDEFGHIJ"[at * 7919 % 10];
    copy = test;
    for (std::size_t at = 0; at < copy.size(); at += 10) copy[at] = 'K';
    writeFile(at("test.txt"), test);
    writeFile(at("copy.txt"), copy);
    writeFile(at("out.txt"), OldReport);
    test::Run r;
    r.wrapper = {"sh", "-c", "ulimit -v 16000; exec \"$@\"", "sh"};
    r.arguments = {"--grade=copy.txt", "test.txt", "out.txt"};
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput,
              "\nUnable to finish the run!\n"
              "It needs more memory than the system gives it.\n\n" +
                  AbnormalEnd);
    EXPECT_EQ(readFile(at("out.txt")), OldReport);
}

}  // namespace
}  // namespace plor
