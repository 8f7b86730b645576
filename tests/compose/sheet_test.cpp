// The examiner's key and the candidate's sheet: what each holds, in what
// order, within the page's 72 columns, and the paper a system prefers. The
// PDF sheet is judged from the command line (tests/cli/compose_test.cpp).
#include <sstream>

#include "compose/sheet.hpp"
#include "text/decimal.hpp"
#include "text/prosign.hpp"
#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The key ends with its answers, the block a grading reads: `Answers`,
// then `N. ANSWER` for N = 1 to 10, and nothing after.
TEST(Key, EndsWithTheAnswersAfterTheHeadRowsAndQuestions) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{13, 3}, std::pair{40, 60}}) {
        const ComposedExam exam = composed(11, speed, minutes);
        const std::vector<std::string> lines = linesOf(written(writeKey, exam));
        ASSERT_GT(lines.size(), 12u);
        EXPECT_EQ(lines[0], "Key to exam " + std::to_string(exam.settings.seed));
        EXPECT_EQ(lines[1], examHead(exam));
        const std::size_t answers = lines.size() - 11;
        EXPECT_EQ(lines[answers], "Answers");
        for (std::size_t n = 1; n <= QuizQuestions; ++n)
            EXPECT_EQ(lines[answers + n].rfind(std::to_string(n) + ". " + exam.quiz[n - 1].answer, 0), 0u);
        // The rows under the ruler: as many as the test's 25-slot rows,
        // each numbered by its first slot.
        const auto ruler = std::find(lines.begin(), lines.end(), "      ....5...10...15...20...25");
        ASSERT_NE(ruler, lines.end());
        const auto rowsEnd = std::find(ruler, lines.end(), "");
        // A row begins at every 25th slot, the last too, as in the report.
        EXPECT_EQ(rowsEnd - ruler - 1, exam.slots / RowLength + 1);
        for (auto row = ruler + 1; row != rowsEnd; ++row)
            EXPECT_EQ(std::stoll(row->substr(0, 5)), RowLength * (row - ruler - 1)) << *row;
        for (const std::string& line : lines) EXPECT_LE(line.size(), LineWidth) << line;
    }
}

TEST(Key, HeadTellsTheExamsNumberSpeedAndLength) {
    const ComposedExam exam = composed(2027, 13, 3);
    EXPECT_EQ(examHead(exam), "Exam 2027: 13 wpm, " + std::string(exam.heardMinutes.view()) + " minutes as recorded, " +
                                  std::to_string(exam.slots) + " slots");
}

// The text sheet of `exam`, told that it lasts `heard` minutes.
std::string textSheet(const ComposedExam& exam, std::string_view heard) {
    return written([heard](const ComposedExam& e, OutputStream& out) { writeTextSheet(e, heard, out); }, exam);
}

// The sheet: the head with the length as heard and no composer's figure,
// the fields, the instructions, a ruled line for each row of the copy with
// room above it; then, after a form feed, the questions and the numbered
// blanks under `Answers`, every blank in one column; never an answer.
TEST(Sheet, AsksWithoutAnswering) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{20, 10}}) {
        const ComposedExam exam = composed(3, speed, minutes);
        const std::string sheet = textSheet(exam, "4.87");
        const std::vector<std::string> lines = linesOf(sheet);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 72u) << line;
        EXPECT_EQ(lines[0], "Morse code exam 3");
        EXPECT_EQ(lines[1], "Exam 3: " + std::to_string(speed) + " wpm, 4.87 minutes");
        EXPECT_EQ(sheet.find("slots"), std::string::npos) << "a composer's figure on the candidate's page";
        EXPECT_EQ(sheet.find(std::to_string(exam.slots)), std::string::npos);
        for (const char* field : {"Call: ", "Date: ", "Result: ", "Initials: "})
            EXPECT_EQ(
                std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(field, 0) == 0; }),
                1)
                << field;
        // The copy's rules, one a row, each after a blank line; then the
        // questions' page, which opens with the name again.
        const std::string rule(72, '_');
        const auto copy = std::find(lines.begin(), lines.end(), "Copy");
        const auto page = std::find(lines.begin(), lines.end(), "\f");
        ASSERT_NE(page, lines.end()) << "no form feed before the questions' page";
        ASSERT_LT(copy, page);
        const SlotCount rows = (exam.slots + RowLength - 1) / RowLength;
        EXPECT_EQ(page - copy - 1, 2 * rows);
        for (auto line = copy + 1; line != page; line += 2) {
            EXPECT_EQ(line[0], "");
            EXPECT_EQ(line[1], rule);
        }
        EXPECT_EQ(std::count(lines.begin(), lines.end(), rule), rows);
        EXPECT_EQ(page[1].rfind("Name: ___", 0), 0u) << page[1];
        const auto questions = std::find(page, lines.end(), "Questions");
        const auto answers = std::find(page, lines.end(), "Answers");
        ASSERT_LT(questions, answers);
        ASSERT_EQ(lines.end() - answers, 11);
        for (std::size_t n = 1; n <= QuizQuestions; ++n) {
            const std::string number = (n < 10 ? " " : "") + std::to_string(n) + ".";
            EXPECT_EQ(answers[static_cast<long>(n)].rfind(number + " ___", 0), 0u) << answers[static_cast<long>(n)];
            EXPECT_EQ(answers[static_cast<long>(n)].size(), 72u);
        }
        for (const Fact& fact : exam.quiz) {
            EXPECT_NE(sheet.find(fact.question.substr(0, 20)), std::string::npos) << fact.question;
            // Answers as tokens: none stands on the sheet (the numbers are
            // nowhere in its words), but the stations' calls, by which the
            // questions name them.
            if (fact.answer.size() >= 3 && fact.kind != "call") {
                EXPECT_EQ(sheet.find(fact.answer), std::string::npos) << fact.answer;
            }
        }
    }
}

// The instructions list every form the grading reads each prosign in, from
// the grading's own table, one prosign a line.
TEST(Sheet, TellsTheFormsOfEachProsignTheGradingReads) {
    const std::vector<std::string> lines = linesOf(textSheet(composed(3), "5.00"));
    for (const ProsignForms& prosign : ProsignsWritten) {
        const std::string head = "  " + std::string(prosign.letters) + ":";
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        ASSERT_NE(line, lines.end()) << prosign.letters;
        std::string forms;
        for (std::string_view form : prosign.written)
            if (!form.empty()) forms += " " + std::string(form);
        EXPECT_EQ(*line, head + forms);
    }
    for (const char* told : {"Write your copy in capital letters on the lines under Copy.",
                             "A zero may be written with a slash through it: it is read as 0.",
                             "Answer the questions from your own copy."})
        EXPECT_NE(std::find(lines.begin(), lines.end(), told), lines.end()) << told;
}

// A long question wraps under itself within the columns.
TEST(Sheet, WrapsLongQuestionsUnderThemselves) {
    const std::vector<std::string> lines =
        hangingLines("10. ", "Year the operator of the station the first over calls was first licensed", 38);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "10. Year the operator of the station");
    EXPECT_EQ(lines[1], "    the first over calls was first");
    EXPECT_EQ(lines[2], "    licensed");
}

struct PaperCase {
    const char* papersize;
    Paper paper;
};

class PaperNames : public testing::TestWithParam<PaperCase> {};

TEST_P(PaperNames, ChooseLetterOnlyForLetter) { EXPECT_EQ(paperNamed(GetParam().papersize), GetParam().paper); }

INSTANTIATE_TEST_SUITE_P(Table, PaperNames,
                         testing::Values(PaperCase{"a4\n", Paper::A4}, PaperCase{"letter\n", Paper::Letter},
                                         PaperCase{"# the paper\n  Letter \r\n", Paper::Letter},
                                         PaperCase{"", Paper::A4}, PaperCase{"a5\n", Paper::A4},
                                         PaperCase{"# letter\na4\n", Paper::A4}));

TEST(Sheet, IsAPdfByItsName) {
    EXPECT_TRUE(isPdfSheetName("sheet.pdf"));
    EXPECT_TRUE(isPdfSheetName("SHEET.PDF"));
    EXPECT_FALSE(isPdfSheetName("sheet.pdf.txt"));
    EXPECT_FALSE(isPdfSheetName("pdf"));
    EXPECT_FALSE(isPdfSheetName("-"));
}

}  // namespace
}  // namespace plor::compose
