// The quiz: ten questions on what the text says, each answer standing in
// the text as written, and the file as the examiner gets it.
#include <set>
#include <sstream>

#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

TEST(Quiz, AsksTenQuestionsWhoseAnswersStandInTheText) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{13, 3}, std::pair{20, 15}}) {
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            const ComposedExam exam = composed(seed, speed, minutes);
            ASSERT_EQ(exam.quiz.size(), QuizQuestions) << seed;
            EXPECT_EQ(exam.quiz[0].question, "Call of the first over's sender (after DE)");
            EXPECT_EQ(exam.quiz[1].question, "Call of the station the first over calls (before DE)");
            const std::string text(sentOf(exam.text).characters());
            std::set<std::string> asked;
            for (const Fact& fact : exam.quiz) {
                EXPECT_TRUE(asked.insert(fact.question).second) << fact.question;
                const std::string answer(sentOf(fact.answer).characters());
                EXPECT_FALSE(answer.empty()) << fact.question;
                EXPECT_NE(text.find(answer), std::string::npos)
                    << "seed " << seed << ": " << fact.question << " " << fact.answer;
            }
        }
    }
}

// The answers of the two calls, a report and a place, checked against the
// words around them: the call after DE sends first.
TEST(Quiz, CallsAreTheStationsOfTheFirstOver) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        const ComposedExam exam = composed(seed);
        const std::string header = exam.quiz[1].answer + " DE " + exam.quiz[0].answer;
        EXPECT_NE(exam.text.find(header), std::string::npos) << exam.text;
    }
}

}  // namespace
}  // namespace plor::compose
