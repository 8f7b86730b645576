// The rules' values as the command line gives them, and the verdicts.
#include "grade/grading_rules.hpp"

namespace plor {
namespace {

// A whole number of at most `most`, digits only.
std::optional<std::int64_t> parseWhole(std::string_view text, std::int64_t most) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int> parseExamSpeed(std::string_view text) {
    const auto speed = parseWhole(text, MaxExamSpeed);
    if (!speed || *speed < MinExamSpeed) return std::nullopt;
    return static_cast<int>(*speed);
}

std::optional<PassRule> parsePassRule(std::string_view text) {
    if (text == "solid") return PassRule{};
    constexpr std::string_view Errors = "errors:";
    if (text.substr(0, Errors.size()) != Errors) return std::nullopt;
    const auto most = parseWhole(text.substr(Errors.size()), MaxAllowedErrors);
    if (!most) return std::nullopt;
    return PassRule{PassRule::Kind::MostErrors, *most};
}

bool passes(const Grading& grading, const GradingRules& rules) {
    if (rules.pass.kind == PassRule::Kind::MostErrors)
        return grading.errors.total() <= rules.pass.mostErrors;
    return grading.passedAt(rules.speed != 0 ? rules.speed : GradedSpeeds.front());
}

std::string_view verdictOf(const Grading& grading, const GradingRules& rules) {
    if (rules.pass.kind == PassRule::Kind::MostErrors || rules.speed != 0)
        return passes(grading, rules) ? "passed" : "not passed";
    // The fastest of the speeds passed at, as the report's lines show them.
    static_assert(GradedSpeeds.size() == 3 && GradedSpeeds[0] == 5 && GradedSpeeds[1] == 13 &&
                  GradedSpeeds[2] == 20);
    if (grading.passedAt(20)) return "passed at 20 wpm";
    if (grading.passedAt(13)) return "passed at 13 wpm";
    if (grading.passedAt(5)) return "passed at  5 wpm";
    return "not passed";
}

}  // namespace plor
