// The grading report: the copy and its marks under each row, two-slot
// characters at a row's end, extra characters at the start, between rows
// and after the end, the summary, the example report as a golden file, and
// a report that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/output_stream.hpp"
#include "grade/grading.hpp"
#include "grade/grading_report.hpp"
#include "text/sent_text.hpp"
#include "support/captured_text.hpp"

namespace plor::grade {
namespace {

// Up to slot 99999 a row's number takes five columns and a space, so the six spaces before the
// ruler put its 25 columns over the 25 slots of a row. rowsOf() skips exactly this many
// characters, so a change to the report's head must be made here too.
const std::string Head =
    "- ORSENTIK ver 2.0,  04/15/89 -\n"
    "\n"
    "      ....5...10...15...20...25\n";

SentText sentTextOf(std::string_view text) {
    SentText sent;
    // EXPECT_TRUE marks the test as failed but goes on, since the ASSERT macros work only in
    // functions that return void. The caller still gets a text, holding whatever add() left in it.
    EXPECT_TRUE(sent.add(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    return sent;
}

std::string reportOf(const SentText& test, const SentText& copy, const Grading& grading) {
    // The parameter named test does not hide the namespace here: a name before :: is looked up
    // only among namespaces and types.
    test::CapturedText out;
    {
        // The stream lives only in this block, so it is flushed and gone before out.text() reads
        // what was written. The flush is checked here because its result is the only sign in this
        // helper of a write that failed.
        OutputStream report(out.file());
        writeGradingReport(test, copy, grading, GradingRules{}, report);
        EXPECT_TRUE(report.flush());
    }
    return out.text();
}

std::string gradingReport(std::string_view testText, std::string_view copyText) {
    const SentText test = sentTextOf(testText);
    const SentText copy = sentTextOf(copyText);
    return reportOf(test, copy, gradeCopy(test, copy));
}

// The rows of a report: what lies between the head and the empty line
// before the summary.
std::string rowsOf(const std::string& report) {
    // The newline found is the empty line itself, so the newline that ends the last row stays in
    // the result and each expected text ends with it. Lines about characters left out stand before
    // the summary and so count as rows here.
    const std::size_t end = report.find("\nLongest solid copy:");
    return report.substr(Head.size(), end - Head.size());
}

// One test text, its copy, and the exact text expected between the head and the summary, spaces
// and final newline included.
struct RowsCase {
    const char* name;
    const char* test;
    const char* copy;
    const char* rows;
};

// GoogleTest calls this to show the parameter of a failed case; without it the message would give
// the raw bytes of the struct, which are pointers.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class GradedRows : public testing::TestWithParam<RowsCase> {};

TEST_P(GradedRows, ShowTheCopyUnderTheTest) {
    const RowsCase& c = GetParam();
    const std::string report = gradingReport(c.test, c.copy);
    // The head is checked on its own because rowsOf() cuts by length without looking at the text:
    // a head of another length would show up as wrong rows.
    EXPECT_EQ(report.substr(0, Head.size()), Head);
    EXPECT_EQ(rowsOf(report), c.rows);
}

// The digits here take two slots, the second shown as _. With A to X in slots 0 to 23, a 5 takes
// slot 24 and its filler opens the row at 25. A one-slot character copied for it leaves a blank
// under the filler; a two-slot one shows a filler of its own. Against ABCD, the copy AXBCYZD has 2
// errors with ZD left out (X extra, Y for D), but 3 if D were matched (X, Y, Z extra). The names
// become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradedRows,
    testing::Values(
        RowsCase{"BothEmpty", "", "", "    0 \n\n"},
        RowsCase{"EmptyCopyMissesAll", "ab5", "", "    0 AB5_\n\n      ^^^\n"},
        RowsCase{"EqualCopyHasNoMarks", "cq de 5", "CQDE5", "    0 CQDE5_\n      CQDE5_\n"},
        RowsCase{"AnEmptyTestLeavesTheCopyOut", "", "ab",
                 "    0 \n\n\nLeft out after the copy:     2 characters, AB\n"},
        RowsCase{"TwoSlotCharacterCopiedAsAnother", "ABCDEFGHIJKLMNOPQRSTUVWX5YZ", "ABCDEFGHIJKLMNOPQRSTUVWXXYZ",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWX5\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWXX\n"
                 "                              ^\n"
                 "   25 _YZ\n"
                 "       YZ\n"},
        RowsCase{"TwoSlotCharacterCopiedAsAnotherTwoSlotOne", "ABCDEFGHIJKLMNOPQRSTUVWX5YZ",
                 "ABCDEFGHIJKLMNOPQRSTUVWX7YZ",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWX5\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWX7\n"
                 "                              ^\n"
                 "   25 _YZ\n"
                 "      _YZ\n"},
        RowsCase{"TwoSlotCharacterMissedAtTheRowsEnd", "ABCDEFGHIJKLMNOPQRSTUVWX5YZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWX5\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWX\n"
                 "                              ^\n"
                 "   25 _YZ\n"
                 "       YZ\n"},
        RowsCase{"TwoSlotCopyOfAOneSlotCharacterHasNoFiller", "ABC", "A9C", "    0 ABC\n      A9C\n       ^\n"},
        // The copy's ends are free: what stands around it is left out.
        RowsCase{"LeftOutAtTheStartAndTheEnd", "ABC", "XABCY",
                 "    0 ABC\n      ABC\n\nLeft out before the copy:     1 character, X\n"
                 "Left out after the copy:     1 character, Y\n"},
        // Leaving out the end costs the characters the test has there.
        RowsCase{"LeftOutEndTakesTheLastCharacterAsWrong", "ABCD", "AXBCYZD",
                 "    0 ABCD\n      ABCY\n       + ^  [X]\n\nLeft out after the copy:     2 characters, ZD\n"},
        RowsCase{"ExtrasOfARowInOneList", "ABCDE", "AXBCYZDE", "    0 ABCDE\n      ABCDE\n       + +  [XYZ]\n"},
        RowsCase{"ExtraBeforeTheFirstCharacterOfARow", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYQZ",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "   25 Z\n"
                 "      Z\n"
                 "      +  [Q]\n"},
        // A full row opens an empty one, as in the listing: extra characters
        // after the end are marked there.
        RowsCase{"FullRowThenNothing", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "   25 \n"
                 "\n"},
        // Copied after a full row, they are left out, and the empty row
        // stays empty.
        RowsCase{"LeftOutAfterAFullRow", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXYZ9",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "   25 \n"
                 "\n"
                 "\n"
                 "Left out after the copy:     2 characters, Z9\n"},
        RowsCase{"ExtraAfterAFillerThatOpenedARow", "ABCDEFGHIJKLMNOPQRSTUVWX5Z", "ABCDEFGHIJKLMNOPQRSTUVWX5QZ",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWX5\n"
                 "      ABCDEFGHIJKLMNOPQRSTUVWX5\n"
                 "   25 _Z\n"
                 "      _Z\n"
                 "       +  [Q]\n"},
        RowsCase{"RowOfMissedCharactersHasAnEmptyCopyRow", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Z",
                 "    0 ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                 "\n"
                 "      ^^^^^^^^^^^^^^^^^^^^^^^^^\n"
                 "   25 Z\n"
                 "      Z\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The result starts with the newline of the empty line before the summary. If there is no summary,
// find() gives npos and substr() throws, which fails the test.
std::string summaryOf(const std::string& report) { return report.substr(report.find("\nLongest solid copy:")); }

TEST(GradingSummary, EmptyTestAndCopy) {
    // The rules passed on by gradingReport() are the default ones, which name no speed, so the
    // last line asks for it instead of giving a verdict. An empty test still gets all its counts,
    // as zeros.
    EXPECT_EQ(summaryOf(gradingReport("", "")),
              "\n"
              "Longest solid copy:     0 slots, from slot     0 of the test.\n"
              "Errors:     0 (    0 wrong,     0 missed,     0 extra) in     0 characters (    0 slots) of the test.\n"
              "\n"
              "The verdict by solid copy needs the exam's speed (--speed=S).\n");
}

// A count of one is told in the singular, every other in the plural.
TEST(GradingSummary, OneIsSingular) {
    // The V is the warm-up and only the E is graded, so each count is one; the space between them
    // is counted in neither. The search for the solid copy stops before the slot number and leaves
    // that number unchecked.
    const std::string one = gradingReport("V E", "E");
    EXPECT_NE(one.find("The warm-up (~) does not count:     1 character of the test.\n"), std::string::npos) << one;
    EXPECT_NE(one.find("Longest solid copy:     1 slot, from slot "), std::string::npos) << one;
    EXPECT_NE(one.find(" in     1 character (    1 slot) of the test.\n"), std::string::npos) << one;
    const std::string two = gradingReport("VV T", "T");
    EXPECT_NE(two.find("does not count:     2 characters of"), std::string::npos) << two;
}

// The page's head stands apart from the listing, as written.
TEST(GradingSummary, ThePagesHeadIsShownApart) {
    const SentText test = sentTextOf("CQ");
    Grading grading = gradeCopy(test, test);
    // The head is put in by hand after a text was graded against itself, so only the report's
    // layout is tested: each line indented by two, and an empty line before the summary.
    grading.head = {"Name: Alice", "Date: 1/4/2027"};
    const std::string report = reportOf(test, test, grading);
    EXPECT_NE(report.find("\nThe page's head, not graded:\n  Name: Alice\n  Date: 1/4/2027\n\nLongest"),
              std::string::npos)
        << report;
}

// Unlike summaryOf(), this leaves out the newlines on both sides, so the expected text is the bare
// line.
std::string solidCopyLineOf(const std::string& report) {
    const std::size_t from = report.find("Longest solid copy:");
    return report.substr(from, report.find('\n', from) - from);
}

TEST(GradingSummary, TiedRunsGiveTheFirstInTheTest) {
    // AB is at slot 0 of the test and CD at slot 3, two slots each. CD comes first in the copy, so
    // a search that kept the copy's order would answer 3.
    EXPECT_EQ(solidCopyLineOf(gradingReport("ABXCD", "CDYAB")),
              "Longest solid copy:     2 slots, from slot     0 of the test.");
    // The same tie with the first run away from the start: CD is at slot 1 and AB at slot 4,
    // though the copy has AB first.
    EXPECT_EQ(solidCopyLineOf(gradingReport("XCDYAB", "ABZCD")),
              "Longest solid copy:     2 slots, from slot     1 of the test.");
}

// A minute of solid copy at the exam's speed passes; one slot less does not.
TEST(GradingSummary, PassesAtFiveSlotsAWordAMinute) {
    struct Row {
        SlotCount solid;
        const char* verdicts;  // at 5, 13 and 20 wpm: p passed, n not
    };
    // The needs are 5 x 5 = 25, 13 x 5 = 65 and 20 x 5 = 100 slots, so each limit is tried exactly
    // and one slot short. The letters are read by the index into ReportedSpeeds: a speed added
    // there needs a letter in every row.
    for (Row row : {Row{24, "nnn"}, Row{25, "pnn"}, Row{64, "pnn"}, Row{65, "ppn"}, Row{99, "ppn"}, Row{100, "ppp"},
                    Row{100000, "ppp"}}) {
        // Only the solid copy is set, with no texts graded, so the verdict depends on this number
        // and the speed alone.
        Grading grading;
        grading.solidCopy.slots = row.solid;
        for (std::size_t at = 0; at < ReportedSpeeds.size(); ++at) {
            GradingRules rules;
            rules.speed = ReportedSpeeds[at];
            test::CapturedText out;
            {
                OutputStream report(out.file());
                writeGradingReport("", "", grading, rules, false, report);
                ASSERT_TRUE(report.flush());
            }
            const std::string needs = std::to_string(slotsNeededAt(rules.speed));
            // The colon belongs to the search: "passed." alone would also be found in "not
            // passed.".
            const std::string verdict = row.verdicts[at] == 'p' ? ": passed.\n" : ": not passed.\n";
            EXPECT_NE(out.text().find(needs + " slots" + verdict), std::string::npos)
                << row.solid << " slots at " << rules.speed << " wpm";
        }
        // passedAt() takes the speed as its argument and must agree with the report's verdict at
        // 13 wpm, the middle letter.
        EXPECT_EQ(grading.passedAt(13), row.verdicts[1] == 'p');
    }
}

// Past 99999 the row numbers widen, and the copy and marks move with them.
TEST(GradedRowsOfALongTest, StayUnderTheirSlots) {
    // Each E takes one slot, so character and slot numbers are equal, and row 100000 holds the
    // last ten characters.
    const std::string letters(100010, 'E');
    std::string copyText = letters;
    copyText[100002] = 'T';
    const SentText test = sentTextOf(letters);
    const SentText copy = sentTextOf(copyText);
    Grading grading;
    // The grading is built by hand, so its parts must agree with each other: one edit for each
    // character of the test, one of them wrong, and the same one counted in errors.
    grading.edits.assign(letters.size(), Edit::Copied);
    grading.edits[100002] = Edit::Wrong;
    grading.errors.wrong = 1;
    grading.testSlots = 100010;
    // The copy is graded to its very end, so no line about characters left out comes between the
    // last marks and the summary.
    grading.copyEnd = copy.size();
    const std::string report = reportOf(test, copy, grading);
    EXPECT_NE(report.find("\n99975 EEEEEEEEEEEEEEEEEEEEEEEEE\n      EEEEEEEEEEEEEEEEEEEEEEEEE\n100000 "),
              std::string::npos);
    // The number now takes six columns and a space, so the copy starts after seven blanks. The
    // wrong T is in slot 100002, two further on, which puts its mark after nine.
    EXPECT_NE(report.find("\n100000 EEEEEEEEEE\n       EETEEEEEEE\n         ^\n\nLongest"), std::string::npos);
}

std::string sourceFile(const std::string& relative) {
    // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
    // empty string and no error, so the golden test asks for a text that is not empty before it
    // compares.
    std::ifstream in(std::filesystem::path(PLOR_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GradingReportGolden, PracticeTextAgainstACopyWithThreeErrors) {
    const std::string expected = sourceFile("tests/golden/practice.grade");
    ASSERT_FALSE(expected.empty());
    const std::string report =
        gradingReport(sourceFile("examples/practice.txt"), sourceFile("tests/data/practice-copy.txt"));
    // The whole report is compared byte by byte, so any change of layout or wording needs a new
    // golden file as well.
    EXPECT_EQ(report, expected) << test::firstDifference(expected, report);
}

TEST(GradingReportFailure, IsToldByTheStream) {
    // On Linux this device opens like a file but refuses every write as if the disk were full.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so that the stream's own write is the one that fails.
    std::setvbuf(full, nullptr, _IONBF, 0);
    {
        // The stream must be gone before fclose() below, since it works on the same FILE.
        OutputStream report(full);
        const SentText test = sentTextOf(sourceFile("examples/practice.txt"));
        const SentText copy = sentTextOf(sourceFile("tests/data/practice-copy.txt"));
        writeGradingReport(test, copy, gradeCopy(test, copy), GradingRules{}, report);
        // writeGradingReport() is called as usual and returns nothing that is looked at here; the
        // failure is learned from flush(), and failed() still tells it afterwards.
        EXPECT_FALSE(report.flush());
        EXPECT_TRUE(report.failed());
    }
    std::fclose(full);
}

}  // namespace
}  // namespace plor::grade
