// --grade from the command line: the grading report where the report would
// go, both texts guarded, and the failures of either text.
#include "support/cli_fixture.hpp"
#include "support/report_capture.hpp"

namespace plor {
namespace {

using namespace test;

class CliGrade : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        writeFile(at("practice.txt"), sourceFile("examples/practice.txt"));
        writeFile(at("copy.txt"), sourceFile("tests/data/practice-copy.txt"));
    }
    const std::string golden = sourceFile("tests/golden/practice.grade");
};

TEST_F(CliGrade, WritesTheGradingReport) {
    Outcome outcome = run({"--grade=copy.txt", "practice.txt", "grade.txt"});
    std::string report = readFile(at("grade.txt"));
    EXPECT_EQ(report, golden) << firstDifference(golden, report);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
}

TEST_F(CliGrade, EitherTextFromStandardInputAndTheReportToStandardOutput) {
    test::Run how;
    how.standardInput = sourceFile("tests/data/practice-copy.txt");
    how.arguments = {"--grade=-", "practice.txt", "-"};
    Outcome copyPiped = run(how);
    EXPECT_EQ(copyPiped.standardOutput, golden);
    EXPECT_EQ(copyPiped.standardError, NormalEnd);

    how.standardInput = sourceFile("examples/practice.txt");
    how.arguments = {"--grade", "copy.txt", "-", "-"};
    EXPECT_EQ(run(how).standardOutput, golden);
}

TEST_F(CliGrade, AFailedCopyIsStillAGrading) {
    writeFile(at("blank.txt"), "");
    Outcome outcome = run({"--grade=blank.txt", "practice.txt", "grade.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_NE(readFile(at("grade.txt")).find("Solid copy at  5 wpm needs  25 slots: not passed.\n"),
              std::string::npos);
}

struct GradeFailureCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardOutput;
};

void PrintTo(const GradeFailureCase& c, std::ostream* os) { *os << c.name; }

class CliGradeFailures : public CliGrade, public testing::WithParamInterface<GradeFailureCase> {};

TEST_P(CliGradeFailures, AreToldAndLeaveBothTextsAlone) {
    const GradeFailureCase& c = GetParam();
    writeFile(at("huge.txt"), std::string((1 << 20) + 1, 'e'));
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(readFile(at("practice.txt")), sourceFile("examples/practice.txt"));
    EXPECT_EQ(readFile(at("copy.txt")), sourceFile("tests/data/practice-copy.txt"));
    EXPECT_FALSE(fs::exists(at("grade.txt")));
}

const std::string TooMany = "It holds more than 1048576 sent characters.\n";

INSTANTIATE_TEST_SUITE_P(
    Paths, CliGradeFailures,
    testing::Values(
        GradeFailureCase{"MissingCopy", {"--grade=absent.txt", "practice.txt", "grade.txt"},
                         failure("open copy file", "absent.txt")},
        GradeFailureCase{"OutputIsTheCopy", {"--grade=copy.txt", "practice.txt", "./copy.txt"},
                         failure("open output file", "./copy.txt")},
        GradeFailureCase{"UnreadableCopy", {"--grade=/proc/self/mem", "practice.txt", "grade.txt"},
                         failure("read copy file", "/proc/self/mem")},
        GradeFailureCase{"TestTooLong", {"--grade=copy.txt", "huge.txt", "grade.txt"},
                         "\nUnable to grade input file, \"huge.txt\"!\n" + TooMany + "\n" + AbnormalEnd},
        GradeFailureCase{"CopyTooLong", {"--grade=huge.txt", "practice.txt", "grade.txt"},
                         "\nUnable to grade copy file, \"huge.txt\"!\n" + TooMany + "\n" + AbnormalEnd},
        GradeFailureCase{"NoConsole", {"--grade=copy.txt", "practice.txt"}, ConsoleFailure}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliGrade, UnsentNotesForBothTexts) {
    writeFile(at("test.txt"), "AB(C");
    writeFile(at("typed.txt"), "AB=C");
    Outcome outcome = run({"-u", "--grade=typed.txt", "test.txt", "grade.txt"});
    EXPECT_EQ(outcome.standardError,
              "test.txt:1:3: \"(\" is not sent\ntyped.txt:1:3: \"=\" is not sent\n");
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
}  // namespace plor
