// The quiz: ten questions on what the text says, each answer standing in
// the text as written, and the file as the examiner gets it.
#include <cctype>
#include <set>
#include <sstream>

#include "operator_rules.hpp"
#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

TEST(Quiz, AsksTenQuestionsWhoseAnswersStandInTheText) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{13, 3}, std::pair{20, 15}}) {
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            const ComposedExam exam = composed(seed, speed, minutes);
            ASSERT_EQ(exam.quiz.size(), QuizQuestions) << seed;
            EXPECT_EQ(exam.quiz[0].question, "What is the call of the station that sends first?");
            EXPECT_EQ(exam.quiz[1].question, "What is the call of the station it answers?");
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

// The questions as an examiner writes them: each of a station names it by
// its call as signed, none gives a hint of where its answer stands, none
// holds a word of its answer, STUDENT is asked of as what the operator
// does, not as a trade, and a long text is asked about from end to end.
TEST(Quiz, AsksAsAnExaminerWould) {
    for (const auto& [speed, minutes] : {std::pair{5, 5}, std::pair{13, 5}, std::pair{20, 15}}) {
        int fromLaterOvers = 0;
        int longTexts = 0;
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            const ComposedExam exam = composed(seed, speed, minutes);
            const std::string calls[] = {exam.quiz[0].answer, exam.quiz[1].answer};
            bool later = false;
            for (std::size_t n = 2; n < exam.quiz.size(); ++n) {
                const Fact& fact = exam.quiz[n];
                SCOPED_TRACE("seed " + std::to_string(seed) + ": " + fact.question + " " + fact.answer);
                EXPECT_NE(fact.question.find(calls[fact.station]), std::string::npos);
                EXPECT_EQ(fact.question.find('('), std::string::npos);
                EXPECT_EQ(fact.question.find(" DE"), std::string::npos);
                EXPECT_EQ(fact.question.back(), '?');
                std::string upper;
                for (char c : fact.question) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                for (const std::string& word : wordsOf(fact.answer)) {
                    if (word.size() >= 3 && word.find_first_of("0123456789") == std::string::npos) {
                        EXPECT_EQ(upper.find(word), std::string::npos) << word;
                    }
                }
                if (fact.answer == "STUDENT") {
                    EXPECT_EQ(fact.question.find("trade"), std::string::npos);
                }
                if (fact.over > 2) later = true;
            }
            if (exam.overs.size() > 6) {
                ++longTexts;
                if (later) ++fromLaterOvers;
            }
        }
        EXPECT_EQ(fromLaterOvers, longTexts) << speed << " wpm";
    }
}

struct FormsCase {
    const char* kind;
    const char* answer;
    std::vector<std::string> forms;
};

class AcceptedForms : public testing::TestWithParam<FormsCase> {};

// The forms the key gives after each answer, which the grading reads.
TEST_P(AcceptedForms, AreTheBaseCallTheTownAndTheSum) {
    const FormsCase& c = GetParam();
    EXPECT_EQ(acceptedForms(Fact{"?", c.answer, c.kind, 0, 1}), c.forms);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedForms,
                         testing::Values(FormsCase{"call", "M3IAW/QRP", {"M3IAW"}},
                                         FormsCase{"call", "G1UZP/P", {"G1UZP"}},
                                         FormsCase{"call", "VK5VP/M", {"VK5VP"}},
                                         FormsCase{"call", "K0YB/MM", {"K0YB"}}, FormsCase{"call", "K0YB/4", {}},
                                         FormsCase{"call", "VE4LV", {}},
                                         FormsCase{"qth", "30 KM NW OF CARDIFF", {"CARDIFF"}},
                                         FormsCase{"qth", "KASSEL, HESSE", {"KASSEL"}}, FormsCase{"qth", "EL PASO", {}},
                                         FormsCase{"price", "893 GBP", {"893"}}, FormsCase{"price", "$257", {"257"}},
                                         FormsCase{"price", "47300 YEN", {"47300"}}, FormsCase{"name", "MARY", {}}));

// The key writes each answer's forms after it, each after " | ".
TEST(Key, GivesEachAnswersFormsAfterIt) {
    const ComposedExam exam = composed(7);
    const std::string key = written(writeKey, exam);
    const std::string answers = key.substr(key.rfind("\nAnswers\n") + 9);
    std::istringstream lines(answers);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        const Fact& fact = exam.quiz[n++];
        std::string expected = std::to_string(n) + ". " + fact.answer;
        for (const std::string& form : acceptedForms(fact)) expected += " | " + form;
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(n, QuizQuestions);
    EXPECT_NE(answers.find(" | "), std::string::npos) << answers;
}

}  // namespace
}  // namespace plor::compose
