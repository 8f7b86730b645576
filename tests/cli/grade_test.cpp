// --grade from the command line: the grading report where the report would
// go, both texts guarded, and the failures of either text; the rules of the
// verdict; a session of several copies, its summary and its CSV.
#include "support/cli_fixture.hpp"
#include "support/captured_text.hpp"
#include "text/prosign.hpp"

namespace plor {
namespace {

using namespace test;

// Runs plor with --grade on files in the test's directory and compares its report, messages, exit
// status and CSV with texts fixed in advance. The fixtures build on one another: the base one lays
// out the practice test and its copy, and those derived from it serve a table of failures,
// sessions with a blank copy, and candidates' pages. Data goes one way, from files written before
// a run, through the arguments, to files read back after it. The last test runs no program and
// compares the prosign table with the manual's source instead.
class CliGrade : public Cli {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base's own preparation happens
        // through this call and has to come before the files are written.
        Cli::SetUp();
        writeFile(at("practice.txt"), sourceFile("examples/practice.txt"));
        writeFile(at("copy.txt"), sourceFile("tests/data/practice-copy.txt"));
    }
    // Initialised with the fixture, so it is ready before SetUp and in the derived fixtures too.
    // It is the grading without --speed, hence with the sentence that asks for the exam's speed,
    // where practiceGrading() cuts it.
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
    // With the report on standard output, the closing message is expected on standard error, so
    // standard output can be compared whole with the golden text.
    how.arguments = {"--grade=-", "practice.txt", "-"};
    Outcome copyPiped = run(how);
    EXPECT_EQ(copyPiped.standardOutput, golden);
    EXPECT_EQ(copyPiped.standardError, NormalEnd);

    // The same Run serves again with the roles exchanged: the test is piped and the copy is a
    // file, named this time by a separate argument after --grade. Both ways must give the same
    // report.
    how.standardInput = sourceFile("examples/practice.txt");
    how.arguments = {"--grade", "copy.txt", "-", "-"};
    EXPECT_EQ(run(how).standardOutput, golden);
}

TEST_F(CliGrade, AFailedCopyIsStillAGrading) {
    writeFile(at("blank.txt"), "");
    Outcome outcome = run({"--grade=blank.txt", "practice.txt", "grade.txt"});
    // The status tells whether the grading was done, not whether the candidate did well: an empty
    // copy misses all 111 characters and still ends with 0.
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_NE(readFile(at("grade.txt")).find("Errors:   111 (    0 wrong,   111 missed,     0 extra)"),
              std::string::npos);
}

// One failing run and the exact standard output it must give. The name becomes part of the test's
// name, so it must be unique in the table and hold only letters, digits and underscores.
struct GradeFailureCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string standardOutput;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const GradeFailureCase& c, std::ostream* os) { *os << c.name; }

class CliGradeFailures : public CliGrade, public testing::WithParamInterface<GradeFailureCase> {};

TEST_P(CliGradeFailures, AreToldAndLeaveBothTextsAlone) {
    const GradeFailureCase& c = GetParam();
    // One character over the limit: 1 << 20 is 1048576, so the file holds 1048577. It is written
    // for each case, though only the two cases of too long a text name it.
    writeFile(at("huge.txt"), std::string((1 << 20) + 1, 'e'));
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput);
    EXPECT_EQ(outcome.exitStatus, 1);
    // Both texts are compared with the source tree, not with what was read before the run. For the
    // case whose output is the copy itself, the check of copy.txt is the one that matters, as that
    // run never names grade.txt.
    EXPECT_EQ(readFile(at("practice.txt")), sourceFile("examples/practice.txt"));
    EXPECT_EQ(readFile(at("copy.txt")), sourceFile("tests/data/practice-copy.txt"));
    EXPECT_FALSE(fs::exists(at("grade.txt")));
}

const std::string TooMany = "It holds more than 1048576 sent characters.\n";

// The cases fail at different stages. A missing copy fails at opening, while /proc/self/mem opens
// and fails at the first read, since nothing is mapped at address 0. "./copy.txt" spells the
// copy's name differently and must still be recognised as an input. With no output argument plor
// turns to the console, which these runs do not have.
INSTANTIATE_TEST_SUITE_P(
    Paths, CliGradeFailures,
    testing::Values(GradeFailureCase{"MissingCopy",
                                     {"--grade=absent.txt", "practice.txt", "grade.txt"},
                                     failure("open copy file", "absent.txt", why::NoSuchFile)},
                    GradeFailureCase{"OutputIsTheCopy",
                                     {"--grade=copy.txt", "practice.txt", "./copy.txt"},
                                     failure("open output file", "./copy.txt", why::AnInput)},
                    GradeFailureCase{"UnreadableCopy",
                                     {"--grade=/proc/self/mem", "practice.txt", "grade.txt"},
                                     failure("read copy file", "/proc/self/mem")},
                    GradeFailureCase{"TestTooLong",
                                     {"--grade=copy.txt", "huge.txt", "grade.txt"},
                                     "\nUnable to grade input file, \"huge.txt\"!\n" + TooMany + "\n" + AbnormalEnd},
                    GradeFailureCase{"CopyTooLong",
                                     {"--grade=huge.txt", "practice.txt", "grade.txt"},
                                     "\nUnable to grade copy file, \"huge.txt\"!\n" + TooMany + "\n" + AbnormalEnd},
                    GradeFailureCase{"NoConsole", {"--grade=copy.txt", "practice.txt"}, ConsoleFailure}),
    [](const auto& param) { return std::string(param.param.name); });

// The notes on both texts, the test's first. A written zero in a copy is
// graded as 0, so it gets no note there; in the test, which is read as the
// report reads it, it is not sent.
TEST_F(CliGrade, UnsentNotesForBothTexts) {
    // Columns count characters, not bytes. In the second typed text the slashed zero is column 6,
    // the empty-set sign column 8 and the accented letter column 10, although that letter starts
    // at byte 13.
    const struct {
        std::string test, typed, notes;
    } rows[] = {
        {"AB(C", "AB=C", "test.txt:1:3: \"(\" is not sent\ntyped.txt:1:3: \"=\" is not sent\n"},
        {"QTH 10 \xC3\x98", "QTH 1\xC3\x98 \xE2\x88\x85 \xC3\xA9",
         "test.txt:1:8: \"\xC3\x98\" is not sent\ntyped.txt:1:10: \"\xC3\xA9\" is not sent\n"},
    };
    for (const auto& row : rows) {
        writeFile(at("test.txt"), row.test);
        writeFile(at("typed.txt"), row.typed);
        Outcome outcome = run({"-u", "--grade=typed.txt", "test.txt", "grade.txt"});
        EXPECT_EQ(outcome.standardError, row.notes);
        // Notes are no failure: the grading is still made and the status stays 0.
        EXPECT_EQ(outcome.exitStatus, 0);
    }
}

// The rules on the practice copy, which has 55 slots of solid copy and three
// errors: passed and not passed by one slot and by one error.
TEST_F(CliGrade, VerdictByTheRules) {
    // The speed sets the need at five slots a word: 11 wpm needs 55, which the copy just reaches,
    // and 12 wpm needs 60, which it does not. With two rules, each gets its line in the order
    // given to --pass, and a closing line tells whether either holds; one rule alone gets no
    // closing line.
    const struct {
        std::vector<std::string> options;
        std::string lines;
    } rows[] = {
        {{"--speed=11"}, "Solid copy at 11 wpm needs  55 slots: passed.\n"},
        {{"--speed", "12"}, "Solid copy at 12 wpm needs  60 slots: not passed.\n"},
        {{"--pass=errors:3"}, "At most 3 errors: passed.\n"},
        {{"--pass=errors:2", "--speed=5"}, "At most 2 errors: not passed.\n"},
        {{"--pass=solid", "--speed=11"}, "Solid copy at 11 wpm needs  55 slots: passed.\n"},
        {{"--pass=errors:1"}, "At most 1 error: not passed.\n"},
        // Without the exam's speed, no speed is credited.
        {{"--pass=solid"}, "The verdict by solid copy needs the exam's speed (--speed=S).\n"},
        {{"--pass=solid,errors:3", "--speed=12"},
         "Solid copy at 12 wpm needs  60 slots: not passed.\nAt most 3 errors: passed.\n"
         "A rule holds: passed.\n"},
        {{"--pass=errors:2,solid", "--speed=12"},
         "At most 2 errors: not passed.\nSolid copy at 12 wpm needs  60 slots: not passed.\n"
         "No rule holds: not passed.\n"},
    };
    // The last text before the verdict, blank line included, so it marks where the verdict starts.
    // The three errors are one of each kind.
    const std::string errors =
        "Errors:     3 (    1 wrong,     1 missed,     1 extra) in   111 "
        "characters (  128 slots) of the test.\n\n";
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"--grade=copy.txt", "practice.txt", "grade.txt"};
        // The options go in after --grade=copy.txt and before the two file names, so a speed given
        // as a separate argument stays next to its option and the names keep their order.
        arguments.insert(arguments.begin() + 1, row.options.begin(), row.options.end());
        Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitStatus, 0);
        const std::string report = readFile(at("grade.txt"));
        const std::size_t verdict = report.find(errors);
        // The search must succeed before its position is used: with npos the sum below would wrap
        // round and cut the report at a meaningless place.
        ASSERT_NE(verdict, std::string::npos) << row.options[0];
        // The rest of the report is compared to its very end, so an extra line after the verdict
        // would fail too.
        EXPECT_EQ(report.substr(verdict + errors.size()), row.lines) << row.options[0];
        // All before the verdict is the grading without rules.
        EXPECT_EQ(report.substr(0, verdict), golden.substr(0, verdict)) << row.options[0];
    }
}

class CliGradeSession : public CliGrade {
protected:
    void SetUp() override {
        CliGrade::SetUp();
        writeFile(at("blank.txt"), "");
    }
    // The grading of the practice copy as a session shows it, at 13 wpm.
    std::string practiceGrading() const {
        // Everything from the sentence about the missing speed is replaced by the verdict at 13
        // wpm, which needs 13 * 5 = 65 slots where the copy has 55.
        std::string grading = golden.substr(0, golden.find("The verdict by solid copy"));
        return grading + "Solid copy at 13 wpm needs  65 slots: not passed.\n";
    }
    // The grading of the blank copy, as plor wrote it alone.
    std::string blankGrading() const { return readFile(at("blank.grade")); }
};

// A copy that cannot be opened is told and the others are graded; the run
// then ends as a failure, with the session's output and its CSV complete.
TEST_F(CliGradeSession, GradesEveryCopyThatCanBeReadThenSummarises) {
    // Graded alone at the session's speed, so that the verdict lines agree and the text can stand
    // unchanged inside the expected session.
    Outcome blank = run({"--grade=blank.txt", "--speed=13", "practice.txt", "blank.grade"});
    ASSERT_EQ(blank.exitStatus, 0);
    // The copy that cannot be opened stands in the middle, which shows that the grading goes on
    // after it and that it keeps its number, 2 of 3.
    Outcome outcome = run({"--grade=copy.txt", "--grade=absent.txt", "--grade=blank.txt", "--speed=13",
                           "--summary=session.csv", "practice.txt", "grade.txt"});
    EXPECT_EQ(outcome.standardOutput,
              "\nUnable to open copy file, \"absent.txt\"!\n" + why::NoSuchFile + "\n\n" + AbnormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
    const std::string expected = "Copy     1 of     3: copy.txt\n\n" + practiceGrading() +
                                 "\nCopy     2 of     3: absent.txt\n\nThis copy was not graded.\n"
                                 "\nCopy     3 of     3: blank.txt\n\n" +
                                 blankGrading() +
                                 "\nSummary of     3 copies:\n\n"
                                 "   solid    from  errors   wrong  missed   extra  verdict           copy\n"
                                 "      55      13       3       1       1       1  not passed        copy.txt\n"
                                 "                                                  not graded        absent.txt\n"
                                 "       0       0     111       0     111       0  not passed        blank.txt\n";
    const std::string report = readFile(at("grade.txt"));
    EXPECT_EQ(report, expected) << firstDifference(expected, report);
    // Each row has the header's 17 fields. The ungraded copy keeps the test's own fields and
    // leaves seven empty, from solid copy to answers right, before its verdict. The rule reads
    // "solid" although --pass is not given, and lines end in CR LF.
    EXPECT_EQ(readFile(at("session.csv")),
              "test,speed,rule,test characters,test slots,copy,solid copy,from slot,errors,wrong,"
              "missed,extra,answers right,verdict,uncorrected errors,speed sent,character speed sent\r\n"
              "\"practice.txt\",13,\"solid\",111,128,\"copy.txt\",55,13,3,1,1,1,,not passed,,,\r\n"
              "\"practice.txt\",13,\"solid\",111,128,\"absent.txt\",,,,,,,,not graded,,,\r\n"
              "\"practice.txt\",13,\"solid\",111,128,\"blank.txt\",0,0,111,0,111,0,,not passed,,,\r\n");
}

TEST_F(CliGradeSession, AllCopiesGradedEndNormally) {
    test::Run how;
    how.arguments = {"--grade=copy.txt", "--grade=-", "practice.txt", "grade.txt"};
    // The piped copy is the same text as copy.txt, so its row must show the same figures, under
    // the name "-".
    how.standardInput = sourceFile("tests/data/practice-copy.txt");
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string report = readFile(at("grade.txt"));
    // Without the exam's speed the verdict is left empty.
    EXPECT_NE(report.find("      55      13       3       1       1       1                    -\n"), std::string::npos)
        << report;
}

TEST_F(CliGradeSession, CopiesThatCannotBeReadOrAreTooLongAreLeftOut) {
    writeFile(at("huge.txt"), std::string((1 << 20) + 1, 'e'));
    Outcome outcome =
        run({"--grade=/proc/self/mem", "--grade=huge.txt", "--grade=copy.txt", "practice.txt", "grade.txt"});
    // Each failure is told in the order of the copies, but the abnormal end comes once, after the
    // last of them.
    EXPECT_EQ(outcome.standardOutput,
              "\nUnable to read copy file, \"/proc/self/mem\"!\n\n"
              "\nUnable to grade copy file, \"huge.txt\"!\n" +
                  TooMany + "\n" + AbnormalEnd);
    EXPECT_EQ(outcome.exitStatus, 1);
    const std::string report = readFile(at("grade.txt"));
    EXPECT_NE(report.find("  not graded        /proc/self/mem\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  not graded        huge.txt\n"), std::string::npos) << report;
    // The remaining copy still gets its row: its one extra character, then an empty verdict, as no
    // speed was given.
    EXPECT_NE(report.find("       1                    copy.txt\n"), std::string::npos) << report;
}

// A CSV that cannot be opened or written fails the run, and the gradings'
// output beside it is not replaced: the outputs stand or fall together.
TEST_F(CliGradeSession, SummaryThatCannotBeWrittenIsAFailure) {
    // A report from before, which every run of the loop must leave in place; its text would show
    // at once that a grading had replaced it.
    writeFile(at("grade.txt"), "earlier gradings\n");
    // Three stages of failure: /dev/full can be opened but refuses each write as if the disk were
    // full, copy.txt is refused because the run reads it, and the last path lies in a folder that
    // does not exist.
    const struct {
        const char* summary;
        std::string told;
    } rows[] = {
        {"/dev/full", "\nUnable to write summary file, \"/dev/full\"!\n\n" + AbnormalEnd},
        {"copy.txt", failure("open summary file", "copy.txt", why::AnInput)},
        {"no/such/dir.csv", failure("open summary file", "no/such/dir.csv", why::NoSuchFile)},
    };
    for (const auto& row : rows) {
        Outcome outcome =
            run({"--grade=copy.txt", std::string("--summary=") + row.summary, "practice.txt", "grade.txt"});
        EXPECT_EQ(outcome.standardOutput, row.told) << row.summary;
        EXPECT_EQ(outcome.exitStatus, 1) << row.summary;
        EXPECT_EQ(readFile(at("grade.txt")), "earlier gradings\n") << row.summary;
    }
    // The refused summary named the copy itself, so the copy must have come through all three runs
    // unchanged.
    EXPECT_EQ(readFile(at("copy.txt")), sourceFile("tests/data/practice-copy.txt"));
}

// Candidates' pages as they are handed in, against one test with a
// warm-up and its quiz's key, under the US rule at 13 wpm: a minute of
// solid copy (65 slots) or 7 of 10 answers.
const std::string ExamText =
    "VVV VVV VVV\nAA7X DE G5FYJ/M UR RST 579 QTH PENRITH ES TEMP 0 C\n"
    "RIG QV-26 PWR 10 W NAME ZACK HW? 73 SK\n";
// The exam without its warm-up line: 68 characters, against which the pages are graded.
const std::string ExamBody =
    "AA7X DE G5FYJ/M UR RST 579 QTH PENRITH ES TEMP 0 C\nRIG QV-26 PWR 10 W NAME ZACK HW? 73 SK\n";
// The body with a wrong character every 20 or so: no minute of solid copy.
const std::string PoorBody =
    "AA7X DE G5FYJ/M UR RST 579 QTX PENRITH ES TEMP 0 C\nRIG QV-26 PXR 10 W NAME ZACK HW? 73 SK\n";
// The numbered line under Questions is no answer; the ten under Answers are. A bar separates forms
// that are equally right, as in 1 and 7.
const std::string KeyFile =
    "Exam 2027, key\n\nQuestions\n1. Call of the station that sends first ____\n"
    "Answers\n1. G5FYJ/M | G5FYJ\n2. AA7X\n3. 579\n4. PENRITH\n5. 0 C\n6. QV-26\n7. 10 W | 10\n8. ZACK\n"
    "9. 73\n10. SK\n";
// Answers 1 to 7 are right, whatever their case and with a slashed zero of either case read as 0.
// Answer 8 is misspelt, 9 is left out and 10 is wrong, which makes exactly the seven the rule asks
// for.
const std::string SevenRight =
    "Answers\n1. g5fyj/m\n2. AA7X\n3. 579\n4. Penrith\n5. \xC3\x98 C\n6. QV-26\n7. 1\xC3\xB8 W\n"
    "8. ZAK\n10. BK\n";
// One short of the rule: 1 to 6 are right, "0C" without its space included, while "10 WATTS" is
// not a form in the key, "ZAC" is misspelt, and 9 and 10 are left out.
const std::string SixRight = "ANSWERS\n1. G5FYJ/M\n2. AA7X\n3. 579\n4. PENRITH\n5. 0C\n6. QV-26\n7. 10 WATTS\n8. ZAC\n";

struct PageCase {
    const char* name;
    std::string page;
    std::vector<std::string> lines;  // each in the grading, in order
    // The string starts at the solid copy: "28,9,2,2,0,0,7,passed" is 28 slots from slot 9, 2
    // errors, both wrong characters, none missed or extra, 7 answers right, and the verdict.
    const char* summary;             // the CSV's last fields: errors...verdict
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class CliGradePages : public CliGrade, public testing::WithParamInterface<PageCase> {};

TEST_P(CliGradePages, AreGradedAsAnExaminerWould) {
    const PageCase& c = GetParam();
    writeFile(at("exam.txt"), ExamText);
    writeFile(at("exam.key"), KeyFile);
    writeFile(at("page.txt"), c.page);
    // Either rule is enough to pass, so a page may fail the solid copy and still pass by its quiz.
    Outcome outcome = run({"--grade=page.txt", "--quiz=exam.key", "--pass=solid,quiz:7", "--speed=13",
                           "--summary=page.csv", "exam.txt", "grade.txt"});
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string report = readFile(at("grade.txt"));
    std::size_t from = 0;
    // The search goes on from the end of the last line found, so the lines must stand in this
    // order, though others may come between them. A missing line ends the test, as there is no
    // place to go on from.
    for (const std::string& line : c.lines) {
        const std::size_t found = report.find(line, from);
        ASSERT_NE(found, std::string::npos) << line << "\n" << report;
        from = found + line.size();
    }
    const std::string csv = readFile(at("page.csv"));
    // Drops the header and keeps all the rest, so the comparison also proves that there is one row
    // and no more.
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    // A written copy leaves the keying's three columns empty.
    EXPECT_EQ(row, std::string("\"exam.txt\",13,\"solid,quiz:7\",68,81,\"page.txt\",") + c.summary + ",,,\r\n");
}

// The warm-up's nine characters are not in the 68. The text stops before the count of slots, which
// it leaves unchecked.
const std::string Clean = "Errors:     0 (    0 wrong,     0 missed,     0 extra) in    68 characters";
const std::string NoQuiz = "This copy has no numbered answers: its quiz has no result.";
const std::string SolidPassed = "Solid copy at 13 wpm needs  65 slots: passed.";
const std::string SolidNotPassed = "Solid copy at 13 wpm needs  65 slots: not passed.";

// The solid copy starts at slot 9, just after the nine of VVV VVV VVV. In MissedStart, substr(8)
// drops "AA7X DE ", six characters that take seven slots, so 81 slots from 9 become 74 from 16. In
// the poor body the first wrong letter, the X of QTX, ends the solid copy at 28 slots, far below
// 65. A page without numbered answers leaves the answers field empty, not 0, and the quiz rule
// does not pass.
INSTANTIATE_TEST_SUITE_P(
    Candidates, CliGradePages,
    testing::Values(PageCase{"Perfect",
                             ExamText,
                             {"The warm-up (~) does not count:     9 characters", Clean, NoQuiz, SolidPassed,
                              "At least 7 answers right: not passed.", "A rule holds: passed."},
                             "81,9,0,0,0,0,,passed"},
                    PageCase{"NoWarmUp", ExamBody, {Clean, SolidPassed}, "81,9,0,0,0,0,,passed"},
                    PageCase{"NameLine",
                             "Name: Alice Brown KD2ABC 25 Dec 2026\n" + ExamText,
                             // The name is the page's head, not copy: shown apart.
                             {"The page's head, not graded:\n  Name: Alice Brown KD2ABC 25 Dec 2026\n\nThe warm-up",
                              Clean, SolidPassed},
                             "81,9,0,0,0,0,,passed"},
                    PageCase{"SignOff",
                             ExamBody + "\n73 de Alice\n",
                             {"Left out after the copy:     9 characters, 73DEALICE\n", Clean, SolidPassed},
                             "81,9,0,0,0,0,,passed"},
                    // A copy that misses the test's start counts every missed character.
                    PageCase{"MissedStart",
                             ExamBody.substr(8),
                             {"Errors:     6 (    0 wrong,     6 missed,     0 extra)", SolidPassed},
                             "74,16,6,0,6,0,,passed"},
                    PageCase{"SlashedZeros",
                             "AA7X DE G5FYJ/M UR RST 579 QTH PENRITH ES TEMP \xC3\x98 C\n"
                             "RIG QV-26 PWR 1\xE2\x88\x85 W NAME ZACK HW? 73 SK\n",
                             {Clean, SolidPassed},
                             "81,9,0,0,0,0,,passed"},
                    PageCase{"SevenAnswersPass",
                             PoorBody + SevenRight,
                             {"Errors:     2 (    2 wrong", "    6. right  QV-26\n", "    8. wrong  ZAK  [ZACK]\n",
                              "    9. wrong  (none)  [73]\n", "   10. wrong  BK  [SK]\n", "    7 of 10 answers right.",
                              SolidNotPassed, "At least 7 answers right: passed.", "A rule holds: passed."},
                             "28,9,2,2,0,0,7,passed"},
                    // Answers all on one line, without their heading, one in a form the
                    // key accepts; a wrong one shown beside all the key's forms.
                    PageCase{"AnswersOnOneLine",
                             PoorBody + "1. G5FYJ 2. AA7X 3. 579 4. PENRITH 5. 0 C 6. QV-26 7. 10 WATTS 8. ZACK\n",
                             {"    1. right  G5FYJ\n", "    7. wrong  10 WATTS  [10 W | 10]\n",
                              "    7 of 10 answers right.", "A rule holds: passed."},
                             "28,9,2,2,0,0,7,passed"},
                    PageCase{"SixAnswersFail",
                             PoorBody + SixRight,
                             {"    6 of 10 answers right.", SolidNotPassed, "At least 7 answers right: not passed.",
                              "No rule holds: not passed."},
                             "28,9,2,2,0,0,6,not passed"},
                    PageCase{"NoAnswersBlock",
                             PoorBody,
                             {NoQuiz, SolidNotPassed, "No rule holds: not passed."},
                             "28,9,2,2,0,0,,not passed"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliGrade, TheQuizNeedsItsKey) {
    // A file with a numbered line, but under Questions, so it must not be taken for a key.
    writeFile(at("nokey.txt"), "Questions\n1. Call ____\n");
    Outcome noKey = run({"--grade=copy.txt", "--pass=solid,quiz:7", "practice.txt", "grade.txt"});
    // The missing option is an error in the command line, with status 2; a key that is absent or
    // has no answers is a failure of a file, with status 1.
    EXPECT_EQ(noKey.exitStatus, 2);
    EXPECT_EQ(noKey.standardOutput,
              optionError("the rule 'quiz:K' of '--pass' needs '--quiz=KEY', the composed quiz's key"));
    Outcome missing = run({"--grade=copy.txt", "--quiz=absent.key", "practice.txt", "grade.txt"});
    EXPECT_EQ(missing.standardOutput, failure("open key file", "absent.key", why::NoSuchFile));
    EXPECT_EQ(missing.exitStatus, 1);
    Outcome empty = run({"--grade=copy.txt", "--quiz=nokey.txt", "practice.txt", "grade.txt"});
    EXPECT_EQ(empty.standardOutput,
              "\nUnable to read key file, \"nokey.txt\"!\n"
              "It has no Answers block of numbered answers.\n\n" +
                  AbnormalEnd);
    EXPECT_EQ(empty.exitStatus, 1);
    // Checked once for all three runs, as none of them may create the output.
    EXPECT_FALSE(fs::exists(at("grade.txt")));
}

// A count of one is told in the singular in the status line of a decoding,
// as a keyed copy's characters are counted.
TEST_F(CliGrade, OneCharacterDecodedIsSingular) {
    // One press of 100 units is one dot, the letter E.
    writeFile(at("one.log"), "down 0\nup 100\n");
    const Outcome one = run({"--decode", "one.log", "one.txt"});
    // rfind from position 0 can match only at the start, so this tests the prefix; the speed that
    // follows is left open.
    EXPECT_EQ(one.standardOutput.rfind("Decoded 1 character at ", 0), 0U) << one.standardOutput;
    // The pause from 100 to 400 is three times the press, the gap between letters in Morse code,
    // so the two dots are two characters and not one.
    writeFile(at("two.log"), "down 0\nup 100\ndown 400\nup 500\n");
    const Outcome two = run({"--decode", "two.log", "two.txt"});
    EXPECT_EQ(two.standardOutput.rfind("Decoded 2 characters at ", 0), 0U) << two.standardOutput;
}

// The manual page lists each prosign's written forms as the grading reads
// them, from the one table, in its order.
TEST(GradeManual, ListsTheProsignsFormsTheGradingReads) {
    // Builds the sentence as it must stand in the manual's source, in the form "X as a, b or c; Y
    // as d", with the prosigns in the table's order.
    std::string list;
    for (const ProsignForms& prosign : ProsignsWritten) {
        std::vector<std::string> forms;
        for (std::string_view form : prosign.written) {
            // A prosign's entry may hold empty places, which would otherwise add a form without
            // text to the list.
            if (form.empty()) continue;
            std::string shown;
            // In the manual's source a hyphen to be shown as a plain minus is written with a
            // backslash, so the form must be escaped before it is looked for.
            for (char c : form) shown += c == '-' ? std::string("\\-") : std::string(1, c);
            forms.push_back("\\fB" + shown + "\\fR");
        }
        if (!list.empty()) list += "; ";
        list += std::string(prosign.letters) + " as ";
        // The first form takes no separator, and that is tested first, so a single form gets no "
        // or ". Two forms give "a or b", three give "a, b or c".
        for (std::size_t at = 0; at < forms.size(); ++at)
            list += (at == 0 ? "" : at + 1 == forms.size() ? " or " : ", ") + forms[at];
    }
    const std::string manual = sourceFile("man/plor.1.in");
    // The newline before and the full stop and newline after make the list a whole line of the
    // source, so an extra prosign at either end of the manual's list fails too.
    EXPECT_NE(manual.find("\n" + list + ".\n"), std::string::npos) << list;
}

}  // namespace
}  // namespace plor
