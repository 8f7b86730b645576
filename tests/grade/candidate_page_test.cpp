// A candidate's page: the copy cut from its Answers block whatever the
// blocks it arrives in, written zeros read as the digit, the numbered
// answers, the last Answers block alone kept; the answers compared after
// folding; the warm-up left out of the grading.
#include <gtest/gtest.h>

#include <string>

#include "grade/answers.hpp"
#include "grade/candidate_page.hpp"
#include "grade/grading.hpp"

namespace plor::grade {
namespace {

// The page read in blocks of `block` bytes.
CandidatePage pageOf(std::string_view text, std::size_t block = 4096) {
    CandidatePage page(MaxGradedCharacters);
    for (std::size_t at = 0; at < text.size(); at += block) {
        const std::string_view piece = text.substr(at, block);
        EXPECT_TRUE(page.add(reinterpret_cast<const unsigned char*>(piece.data()), piece.size()));
    }
    EXPECT_TRUE(page.finish());
    return page;
}

std::vector<std::optional<std::string>> answersOf(const CandidatePage& page) {
    return page.answers() ? page.answers()->byNumber : std::vector<std::optional<std::string>>{};
}

TEST(CandidatePages, SplitTheCopyFromItsAnswers) {
    const std::string text = "cq de k1xyz\nVVV\nanswers\n1. K1XYZ\n 2.  Penrith, Cumbria \r\n\n3)358\n";
    // Every block size, down to a byte, so that lines straddle blocks.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        const CandidatePage page = pageOf(text, block);
        EXPECT_EQ(page.copy().characters(), "CQDEK1XYZVVV") << block;
        const std::vector<std::optional<std::string>> expected = {"K1XYZ", "Penrith, Cumbria", "358"};
        EXPECT_EQ(answersOf(page), expected) << block;
    }
}

TEST(CandidatePages, AnswersLineInAnyCaseAlone) {
    const struct {
        const char* line;
        bool opens;
    } rows[] = {
        {"Answers", true},      {"ANSWERS\r", true}, {"  answers:  ", true}, {"Answers 1. A", false}, {"Answer", false},
        {"the answers", false}, {"", false}};
    for (const auto& row : rows) EXPECT_EQ(isAnswersLine(row.line), row.opens) << row.line;
}

// Only the last block is the answers; an earlier one was copy after all,
// and the page without a last line end is whole.
TEST(CandidatePages, TheLastAnswersBlockCounts) {
    const CandidatePage page = pageOf("AB\nAnswers\n1. X\nCD\nanswers\n1. Y\n2. Z");
    EXPECT_EQ(page.copy().characters(), "ABANSWERS1.XCD");
    const std::vector<std::optional<std::string>> expected = {"Y", "Z"};
    EXPECT_EQ(answersOf(page), expected);
}

TEST(CandidatePages, WithoutAnswersTheWholePageIsTheCopy) {
    const CandidatePage page = pageOf("AB 1. C\n2. D");
    EXPECT_FALSE(page.answers().has_value());
    EXPECT_EQ(page.copy().characters(), "AB1.C2.D");
}

// Ø (U+00D8), ø (U+00F8) and ∅ (U+2205) are the digit 0 in the copy; other
// letters of that block are not sent, as the report reads them.
TEST(CandidatePages, WrittenZerosAreTheDigit) {
    EXPECT_EQ(pageOf("1\xC3\x98 W \xC3\xB8\xE2\x88\x85 \xC3\x96").copy().characters(), "10W00");
    EXPECT_EQ(withZerosAsDigits("\xC3\x98\xC3\x99\xE2\x88\x86"), "0\xC3\x99\xE2\x88\x86");
}

TEST(NumberedAnswerLines, AreNumberDotOrParenThenTheAnswer) {
    const NumberedAnswers answers =
        readNumberedAnswers("10. ten\n1. one\nnot an answer\n0. zero\n100. too many\n4.\n5 five\n3) three\n6\n");
    ASSERT_EQ(answers.byNumber.size(), 10U);
    EXPECT_EQ(answers.byNumber[0], "one");
    EXPECT_FALSE(answers.byNumber[1].has_value());
    EXPECT_EQ(answers.byNumber[2], "three");
    EXPECT_EQ(answers.byNumber[3], "");
    EXPECT_EQ(answers.byNumber[4], "five");
    EXPECT_EQ(answers.byNumber[9], "ten");
}

TEST(QuizAnswers, AreComparedAfterFoldingCaseSpacesAndZeros) {
    NumberedAnswers key;
    key.byNumber = {"G5FYJ/M", "PENRITH, CUMBRIA", "0 C", "10 W", "$14", std::nullopt, "ZACK"};
    NumberedAnswers given;
    given.byNumber = {"g5fyj/m", "Penrith ,Cumbria", "\xC3\x98 c", "1\xE2\x88\x85W", "14", "X"};
    const QuizResult result = gradeAnswers(key, given);
    // The key's six questions; the sixth number has no key answer.
    ASSERT_EQ(result.questions(), 6U);
    EXPECT_EQ(result.right, 4U);
    const bool right[] = {true, true, true, true, false, false};
    const std::size_t numbers[] = {1, 2, 3, 4, 5, 7};
    for (std::size_t at = 0; at < 6; ++at) {
        EXPECT_EQ(result.marks[at].right, right[at]) << at;
        EXPECT_EQ(result.marks[at].number, numbers[at]) << at;
    }
    EXPECT_FALSE(result.marks[5].given.has_value());
    EXPECT_EQ(foldedAnswer(" a b\tc\xC3\xB8 "), "ABC0");
}

SentText sentOf(std::string_view text) {
    SentText sent;
    EXPECT_TRUE(sent.add(text));
    return sent;
}

// The warm-up is the test's leading words of V alone; the copy may hold its
// own or none, and neither counts.
TEST(WarmUps, AreNotGraded) {
    const struct {
        const char* test;
        std::size_t warmUp;
    } tests[] = {{"VVV VVV VVV CQ", 9}, {"VVV VVVCQ", 3}, {"V V VERY", 2}, {"VVVV", 0},
                 {"VVV VVV", 0},        {"CQ VVV", 0},    {"", 0}};
    for (const auto& row : tests) EXPECT_EQ(warmUpOf(sentOf(row.test)), row.warmUp) << row.test;

    const SentText test = sentOf("VVV VVV VVV CQ DE K1XYZ");
    for (const char* copy : {"CQ DE K1XYZ", "VVV CQ DE K1XYZ", "VVV VVV VVV VVV CQ DE K1XYZ"}) {
        const Grading grading = gradeCopy(test, sentOf(copy));
        EXPECT_EQ(grading.errors.total(), 0) << copy;
        EXPECT_EQ(grading.testCharacters, 9) << copy;
        EXPECT_EQ(grading.warmUp, 9U) << copy;
        // The solid copy counts the test's slots from its start.
        EXPECT_EQ(grading.solidCopy.firstSlot, 9) << copy;
        EXPECT_EQ(grading.solidCopy.slots, 10) << copy;
    }
    // A copy whose V words are not the warm-up's is graded as written.
    EXPECT_EQ(gradeCopy(sentOf("CQ DE K1XYZ"), sentOf("VVV CQ DE K1XYZ")).leftBefore, 3U);
}

}  // namespace
}  // namespace plor::grade
