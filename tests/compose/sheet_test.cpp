// The examiner's key and the candidate's sheet: what each holds, in what
// order, within the page's 72 columns, and the paper a system prefers.
#include <sstream>

#include "compose/sheet.hpp"
#include "text/decimal.hpp"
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
    EXPECT_EQ(examHead(exam), "Exam 2027: 13 wpm, " + std::string(exam.heardMinutes.view()) +
                                  " minutes as recorded, " + std::to_string(exam.slots) + " slots");
}

// The sheet: the head, the fields, a ruled line for each row of the copy,
// the questions, the numbered blanks under `Answers`; never an answer.
TEST(Sheet, AsksWithoutAnswering) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{20, 10}}) {
        const ComposedExam exam = composed(3, speed, minutes);
        const std::string sheet = written(writeTextSheet, exam);
        const std::vector<std::string> lines = linesOf(sheet);
        for (const std::string& line : lines) EXPECT_LE(line.size(), 72u) << line;
        EXPECT_EQ(lines[0], "Morse code exam 3");
        EXPECT_EQ(lines[1], examHead(exam));
        for (const char* field : {"Name: ", "Call: ", "Date: "})
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind(field, 0) == 0; }),
                      1)
                << field;
        const auto rules = std::count(lines.begin(), lines.end(), std::string(72, '_'));
        EXPECT_EQ(rules, (exam.slots + RowLength - 1) / RowLength);
        const auto answers = std::find(lines.begin(), lines.end(), "Answers");
        ASSERT_NE(answers, lines.end());
        ASSERT_EQ(lines.end() - answers, 11);
        for (std::size_t n = 1; n <= QuizQuestions; ++n)
            EXPECT_EQ(answers[static_cast<long>(n)].rfind(std::to_string(n) + ". ___", 0), 0u) << answers[static_cast<long>(n)];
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
