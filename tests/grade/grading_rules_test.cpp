// The rules of a grading: the values the command line gives them, and the
// verdict lines of the report at the exam's speed and by the errors, passed
// and not passed by one slot or one error.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "grade/grading_report.hpp"
#include "grade/grading_rules.hpp"
#include "support/captured_text.hpp"

namespace plor {
namespace {

TEST(PassRuleValues, AreSolidOrErrorsWithAWholeNumber) {
    const struct {
        const char* text;
        bool valid;
        PassRule::Kind kind;
        std::int64_t most;
    } rows[] = {
        {"solid", true, PassRule::Kind::SolidCopy, 0},
        {"errors:0", true, PassRule::Kind::MostErrors, 0},
        {"errors:12", true, PassRule::Kind::MostErrors, 12},
        {"errors:2097152", true, PassRule::Kind::MostErrors, 2097152},
        {"errors:2097153", false, {}, 0},
        {"errors:-1", false, {}, 0},
        {"errors:", false, {}, 0},
        {"errors:1x", false, {}, 0},
        {"errors", false, {}, 0},
        {"often", false, {}, 0},
        {"Solid", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const auto& row : rows) {
        const std::optional<PassRule> rule = parsePassRule(row.text);
        ASSERT_EQ(rule.has_value(), row.valid) << row.text;
        if (!rule) continue;
        EXPECT_EQ(rule->kind, row.kind) << row.text;
        EXPECT_EQ(rule->mostErrors, row.most) << row.text;
    }
}

// The verdict lines at the end of a report, for a grading with this solid
// copy and these errors (all wrong characters).
std::string verdictLines(SlotCount solid, std::int64_t errors, const GradingRules& rules) {
    Grading grading;
    grading.solidCopy.slots = solid;
    grading.errors.wrong = errors;
    test::CapturedText out;
    {
        OutputStream report(out.file());
        writeGradingReport("", "", grading, rules, report);
        EXPECT_TRUE(report.flush());
    }
    const std::string text = out.text();
    const std::size_t lines = text.find("of the test.\n\n", text.find("Errors:"));
    return text.substr(lines + 14);
}

struct VerdictCase {
    const char* name;
    GradingRules rules;
    SlotCount solid;
    std::int64_t errors;
    const char* lines;
    bool passed;
    const char* verdict;  // as the session's summary gives it
};

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, AreGivenByTheRules) {
    const VerdictCase& c = GetParam();
    EXPECT_EQ(verdictLines(c.solid, c.errors, c.rules), c.lines);
    Grading grading;
    grading.solidCopy.slots = c.solid;
    grading.errors.wrong = c.errors;
    EXPECT_EQ(passes(grading, c.rules), c.passed);
    EXPECT_EQ(verdictOf(grading, c.rules), c.verdict);
}

constexpr PassRule MostErrors(std::int64_t most) { return {PassRule::Kind::MostErrors, most}; }

INSTANTIATE_TEST_SUITE_P(
    Rules, Verdicts,
    testing::Values(
        VerdictCase{"SpeedTwelvePassedByItsMinute", {12, {}}, 60, 9,
                    "Solid copy at 12 wpm needs  60 slots: passed.\n", true, "passed"},
        VerdictCase{"SpeedTwelveNotPassedOneSlotShort", {12, {}}, 59, 0,
                    "Solid copy at 12 wpm needs  60 slots: not passed.\n", false, "not passed"},
        VerdictCase{"SpeedOne", {1, {}}, 5, 0, "Solid copy at  1 wpm needs   5 slots: passed.\n",
                    true, "passed"},
        VerdictCase{"SpeedSixtyOneSlotShort", {60, {}}, 299, 0,
                    "Solid copy at 60 wpm needs 300 slots: not passed.\n", false, "not passed"},
        VerdictCase{"SpeedSixty", {60, {}}, 300, 0,
                    "Solid copy at 60 wpm needs 300 slots: passed.\n", true, "passed"},
        VerdictCase{"NoSpeedGivesTheThreeLines", {}, 65, 0,
                    "Solid copy at  5 wpm needs  25 slots: passed.\n"
                    "Solid copy at 13 wpm needs  65 slots: passed.\n"
                    "Solid copy at 20 wpm needs 100 slots: not passed.\n",
                    true, "passed at 13 wpm"},
        VerdictCase{"NoSpeedOneSlotShortOfFive", {}, 24, 0,
                    "Solid copy at  5 wpm needs  25 slots: not passed.\n"
                    "Solid copy at 13 wpm needs  65 slots: not passed.\n"
                    "Solid copy at 20 wpm needs 100 slots: not passed.\n",
                    false, "not passed"},
        VerdictCase{"AtMostTheErrorsAllowed", {0, MostErrors(3)}, 0, 3,
                    "At most 3 errors: passed.\n", true, "passed"},
        VerdictCase{"OneErrorTooMany", {0, MostErrors(3)}, 500, 4,
                    "At most 3 errors: not passed.\n", false, "not passed"},
        VerdictCase{"NoErrorsAllowed", {0, MostErrors(0)}, 0, 0, "At most 0 errors: passed.\n",
                    true, "passed"},
        // The errors decide; the exam's speed does not change the verdict.
        VerdictCase{"ErrorsRuleAtASpeed", {20, MostErrors(10)}, 0, 10,
                    "At most 10 errors: passed.\n", true, "passed"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace plor
