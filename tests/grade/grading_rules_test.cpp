// The rules of a grading: the values the command line gives them, and the
// verdict lines of the report at the exam's speed and by the errors, passed
// and not passed by one slot or one error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grade/grading_report.hpp"
#include "grade/grading_rules.hpp"
#include "support/captured_text.hpp"

namespace plor::grade {
namespace {

// The limits are tried from both sides: 1 and 60 are taken, 0 and 61 refused. Leading zeros are
// allowed, so 060 is 60, but a sign, a space or a letter after the number is not. The last row is
// too large for a 32-bit int and must be refused, not cut down to some speed.
TEST(ExamSpeedValues, AreWholeNumbersFromOneToSixty) {
    const struct {
        const char* text;
        std::optional<int> speed;
    } rows[] = {{"1", 1},
                {"13", 13},
                {"60", 60},
                {"060", 60},
                {"0", std::nullopt},
                {"61", std::nullopt},
                {"", std::nullopt},
                {"-5", std::nullopt},
                {"+5", std::nullopt},
                {" 5", std::nullopt},
                {"5x", std::nullopt},
                {"99999999999", std::nullopt}};
    // Whole optionals are compared, so a value wrongly taken, one wrongly refused and a wrong
    // number all fail here.
    for (const auto& row : rows) EXPECT_EQ(parseExamSpeed(row.text), row.speed) << row.text;
}

TEST(PassRuleValues, AreSolidErrorsOrQuizJoinedByCommas) {
    using Kind = PassRule::Kind;
    // The largest values taken are 2097152 errors and 99 answers; one more of either is refused.
    // An empty part before, between or after commas spoils the whole value, as do a space, a
    // capital letter and a missing number.
    const struct {
        const char* text;
        bool valid;
        // The expected rules in the order given, each with its number; solid copy takes no number
        // and has 0.
        std::vector<std::pair<Kind, std::int64_t>> rules;
    } rows[] = {
        {"solid", true, {{Kind::SolidCopy, 0}}},
        {"errors:0", true, {{Kind::MaxErrors, 0}}},
        {"errors:12", true, {{Kind::MaxErrors, 12}}},
        {"errors:2097152", true, {{Kind::MaxErrors, 2097152}}},
        {"quiz:7", true, {{Kind::MinAnswers, 7}}},
        {"quiz:99", true, {{Kind::MinAnswers, 99}}},
        {"solid,quiz:7", true, {{Kind::SolidCopy, 0}, {Kind::MinAnswers, 7}}},
        {"errors:4,solid,quiz:0", true, {{Kind::MaxErrors, 4}, {Kind::SolidCopy, 0}, {Kind::MinAnswers, 0}}},
        {"quiz:100", false, {}},
        {"quiz:", false, {}},
        {"solid,", false, {}},
        {",solid", false, {}},
        {"solid,,quiz:7", false, {}},
        {"solid, quiz:7", false, {}},
        {"errors:2097153", false, {}},
        {"errors:-1", false, {}},
        {"errors:", false, {}},
        {"errors:1x", false, {}},
        {"errors", false, {}},
        {"often", false, {}},
        {"Solid", false, {}},
        {"", false, {}},
    };
    for (const auto& row : rows) {
        const auto rules = parsePassRules(row.text);
        // This assertion stops the test at the first row that is wrongly taken or refused, so the
        // code below runs only with rules where the row expects some.
        ASSERT_EQ(rules.has_value(), row.valid) << row.text;
        if (!rules) continue;
        // The sizes must be equal before the loop, which uses one index for both lists.
        ASSERT_EQ(rules->size(), row.rules.size()) << row.text;
        for (std::size_t at = 0; at < rules->size(); ++at) {
            EXPECT_EQ((*rules)[at].kind, row.rules[at].first) << row.text;
            // Despite its name, this field holds the largest number of errors allowed when the
            // kind is MaxErrors: errors:12 gives 12 here.
            EXPECT_EQ((*rules)[at].least, row.rules[at].second) << row.text;
        }
        // Written back as given, for the CSV.
        EXPECT_EQ(rulesText(*rules), row.text);
    }
}

// A grading with this solid copy, these errors (all wrong characters) and,
// when `answers` is not negative, that many of ten quiz answers right.
Grading gradingOf(SlotCount solid, std::int64_t errors, int answers) {
    Grading grading;
    grading.solidCopy.slots = solid;
    grading.errors.wrong = errors;
    // A negative number leaves the quiz unset, which is not the same as a quiz with 0 right:
    // without a quiz, even a rule asking for 0 answers is not passed.
    if (answers >= 0) {
        QuizResult quiz;
        // The ten marks only give the quiz its length. The number right is set directly below and
        // is not counted from them.
        quiz.marks.resize(10);
        quiz.right = static_cast<std::size_t>(answers);
        grading.quiz = quiz;
    }
    return grading;
}

// The verdict lines at the end of a report.
std::string verdictLines(const Grading& grading, const GradingRules& rules) {
    test::CapturedText out;
    {
        OutputStream report(out.file());
        // The texts are empty and the numbers come from the grading alone, so a case can have any
        // solid copy and errors without a text that leads to them.
        writeGradingReport("", "", grading, rules, false, report);
        EXPECT_TRUE(report.flush());
    }
    const std::string text = out.text();
    // The verdicts follow the first empty line after the errors. The search starts at "Errors:"
    // because the line on the solid copy also ends in "of the test.", and 14 is the length of the
    // text searched for: 12 characters and two newlines.
    std::size_t lines = text.find("of the test.\n\n", text.find("Errors:")) + 14;
    // With a quiz its result stands between the errors and the verdicts, so the start moves past
    // that too, by the 6 characters of "right." and two newlines. A verdict line such as "At least
    // 7 answers right: passed." has a colon there and is not taken for it.
    if (grading.quiz) lines = text.find("right.\n\n", lines) + 8;
    return text.substr(lines);
}

struct VerdictCase {
    const char* name;
    // Written in the table as the exam's speed and then the list of rules, with 0 for no speed.
    GradingRules rules;
    SlotCount solid;
    std::int64_t errors;
    int answers;  // right of ten; -1 for no quiz result
    const char* lines;
    Verdict verdict;
    // An empty text when the verdict still waits for the speed.
    const char* summary;  // as the session's summary gives it
};

// Names the case in a failure message, where GoogleTest would otherwise print the bytes of the
// struct.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdicts : public testing::TestWithParam<VerdictCase> {};

// The same grading and rules are asked three ways, by the report's lines, by verdictOf() and by
// verdictText(), so that the three cannot drift apart unseen.
TEST_P(Verdicts, AreGivenByTheRules) {
    const VerdictCase& c = GetParam();
    const Grading grading = gradingOf(c.solid, c.errors, c.answers);
    EXPECT_EQ(verdictLines(grading, c.rules), c.lines);
    EXPECT_EQ(verdictOf(grading, c.rules), c.verdict);
    EXPECT_EQ(verdictText(verdictOf(grading, c.rules)), c.summary);
}

// A sending test keyed more than 2 % slower than the exam's speed passes no
// rule at that speed; without the speed, or for a written copy, the speed
// is not asked.
TEST(SendingVerdicts, NeedTheExamsSpeedSent) {
    const struct {
        std::optional<double> sentWpm;
        int speed;
        PassRule::Kind kind;
        // No value means that the rule cannot be decided until the exam's speed is known; this is
        // neither held nor failed.
        std::optional<bool> held;
    } rows[] = {
        {12.73, 13, PassRule::Kind::MaxErrors, false},
        {12.75, 13, PassRule::Kind::MaxErrors, true},  // 2 % under 13 is 12.74
        {12.0, 13, PassRule::Kind::SolidCopy, false},
        {13.0, 13, PassRule::Kind::SolidCopy, true},
        {12.0, 13, PassRule::Kind::MinAnswers, false},
        {12.0, 0, PassRule::Kind::MaxErrors, true},
        {12.0, 0, PassRule::Kind::SolidCopy, std::nullopt},
        {std::nullopt, 13, PassRule::Kind::MaxErrors, true},
    };
    for (const auto& row : rows) {
        // 100 slots of solid copy, no errors and ten right answers satisfy each kind of rule at 13
        // wpm, which needs 65 slots. Where a row expects false, only the speed sent can be the
        // reason.
        Grading grading = gradingOf(100, 0, 10);
        grading.sentWpm = row.sentWpm;
        // A grading with a speed sent is given its count of sending errors too, here none, so that
        // the MaxErrors rows meet their limit of 0.
        if (row.sentWpm) grading.sentErrors = 0;
        // The limit 0 suits all three kinds: at most 0 errors, at least 0 answers, and a number
        // that solid copy does not use. 12.73 falls below 13 x 0.98 = 12.74 and fails, while 12.75
        // holds.
        EXPECT_EQ(holds({row.kind, 0}, grading, row.speed), row.held)
            << row.sentWpm.value_or(0) << " wpm at an exam of " << row.speed;
    }
}

PassRule mostErrors(std::int64_t most) { return {PassRule::Kind::MaxErrors, most}; }
PassRule leastAnswers(std::int64_t least) { return {PassRule::Kind::MinAnswers, least}; }
// The table relies on a default PassRule being the solid copy rule; another default would change
// each case that uses this name.
const PassRule Solid{};

constexpr Verdict Passed = Verdict::Passed;
constexpr Verdict NotPassed = Verdict::NotPassed;
// The third outcome, given when no rule holds yet and the solid copy rule lacks its speed.
constexpr Verdict NeedsSpeed = Verdict::NeedsSpeed;

// One rule that holds is enough. At 13 wpm, 64 slots fail the need of 65 and 6 answers fail the
// need of 7, so neither holds; 65 slots or 7 answers alone would pass. A single rule gets one
// line, two rules get a line each and a closing one. That closing line is absent when the quiz
// fails and the speed is unknown, as nothing is decided then. The speed is padded to two columns
// and the slots to three, hence the double blanks in the expected lines.
INSTANTIATE_TEST_SUITE_P(
    Rules, Verdicts,
    testing::Values(
        VerdictCase{"SpeedTwelvePassedByItsMinute",
                    {12, {Solid}},
                    60,
                    9,
                    -1,
                    "Solid copy at 12 wpm needs  60 slots: passed.\n",
                    Passed,
                    "passed"},
        VerdictCase{"SpeedTwelveNotPassedOneSlotShort",
                    {12, {Solid}},
                    59,
                    0,
                    -1,
                    "Solid copy at 12 wpm needs  60 slots: not passed.\n",
                    NotPassed,
                    "not passed"},
        VerdictCase{
            "SpeedOne", {1, {Solid}}, 5, 0, -1, "Solid copy at  1 wpm needs   5 slots: passed.\n", Passed, "passed"},
        VerdictCase{"SpeedSixtyOneSlotShort",
                    {60, {Solid}},
                    299,
                    0,
                    -1,
                    "Solid copy at 60 wpm needs 300 slots: not passed.\n",
                    NotPassed,
                    "not passed"},
        VerdictCase{"SpeedSixty",
                    {60, {Solid}},
                    300,
                    0,
                    -1,
                    "Solid copy at 60 wpm needs 300 slots: passed.\n",
                    Passed,
                    "passed"},
        // No speed credited that the test was not sent at: no verdict.
        VerdictCase{"NoSpeedNoVerdict",
                    {0, {Solid}},
                    1000,
                    0,
                    -1,
                    "The verdict by solid copy needs the exam's speed (--speed=S).\n",
                    NeedsSpeed,
                    ""},
        VerdictCase{
            "AtMostTheErrorsAllowed", {0, {mostErrors(3)}}, 0, 3, -1, "At most 3 errors: passed.\n", Passed, "passed"},
        VerdictCase{"OneErrorTooMany",
                    {0, {mostErrors(3)}},
                    500,
                    4,
                    -1,
                    "At most 3 errors: not passed.\n",
                    NotPassed,
                    "not passed"},
        VerdictCase{
            "OneErrorIsSingular", {0, {mostErrors(1)}}, 0, 1, -1, "At most 1 error: passed.\n", Passed, "passed"},
        VerdictCase{"NoErrorsAllowed", {0, {mostErrors(0)}}, 0, 0, -1, "At most 0 errors: passed.\n", Passed, "passed"},
        // The errors decide; the exam's speed does not change the verdict.
        VerdictCase{
            "ErrorsRuleAtASpeed", {20, {mostErrors(10)}}, 0, 10, -1, "At most 10 errors: passed.\n", Passed, "passed"},
        VerdictCase{"SevenAnswersOfSeven",
                    {0, {leastAnswers(7)}},
                    0,
                    0,
                    7,
                    "At least 7 answers right: passed.\n",
                    Passed,
                    "passed"},
        VerdictCase{"SixAnswersOfSeven",
                    {0, {leastAnswers(7)}},
                    0,
                    0,
                    6,
                    "At least 7 answers right: not passed.\n",
                    NotPassed,
                    "not passed"},
        VerdictCase{"NoAnswersBlockIsNotPassedByTheQuiz",
                    {0, {leastAnswers(0)}},
                    0,
                    0,
                    -1,
                    "At least 0 answers right: not passed.\n",
                    NotPassed,
                    "not passed"},
        // The US rule: a minute of solid copy or seven answers.
        VerdictCase{"SolidOrQuizByTheQuiz",
                    {13, {Solid, leastAnswers(7)}},
                    10,
                    50,
                    7,
                    "Solid copy at 13 wpm needs  65 slots: not passed.\n"
                    "At least 7 answers right: passed.\n"
                    "A rule holds: passed.\n",
                    Passed,
                    "passed"},
        VerdictCase{"SolidOrQuizBySolidCopy",
                    {13, {Solid, leastAnswers(7)}},
                    65,
                    0,
                    2,
                    "Solid copy at 13 wpm needs  65 slots: passed.\n"
                    "At least 7 answers right: not passed.\n"
                    "A rule holds: passed.\n",
                    Passed,
                    "passed"},
        VerdictCase{"SolidOrQuizByNeither",
                    {13, {Solid, leastAnswers(7)}},
                    64,
                    0,
                    6,
                    "Solid copy at 13 wpm needs  65 slots: not passed.\n"
                    "At least 7 answers right: not passed.\n"
                    "No rule holds: not passed.\n",
                    NotPassed,
                    "not passed"},
        // Without the speed the quiz may still pass a copy; failing it, the
        // verdict waits for the speed.
        VerdictCase{"NoSpeedPassedByTheQuiz",
                    {0, {Solid, leastAnswers(7)}},
                    0,
                    0,
                    9,
                    "The verdict by solid copy needs the exam's speed (--speed=S).\n"
                    "At least 7 answers right: passed.\n"
                    "A rule holds: passed.\n",
                    Passed,
                    "passed"},
        VerdictCase{"NoSpeedNotPassedByTheQuiz",
                    {0, {Solid, leastAnswers(7)}},
                    0,
                    0,
                    3,
                    "The verdict by solid copy needs the exam's speed (--speed=S).\n"
                    "At least 7 answers right: not passed.\n",
                    NeedsSpeed,
                    ""}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace plor::grade
