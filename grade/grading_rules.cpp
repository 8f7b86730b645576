// The rules' values as the command line gives them, and the verdicts.
#include "grade/grading_rules.hpp"

namespace plor::grade {
namespace {

// A whole number of at most `most`, digits only.
std::optional<std::int64_t> parseWhole(std::string_view text, std::int64_t most) {
    // Ten digits make at most 9,999,999,999, so the sum below cannot overflow 64 bits and the
    // limit can wait until the loop is done. Leading zeros count towards the ten: `007` reads as
    // 7, but eleven zeros are refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

std::optional<PassRule> parsePassRule(std::string_view text) {
    if (text == "solid") return PassRule{};
    struct Numbered {
        std::string_view prefix;
        PassRule::Kind kind;
        std::int64_t most;
    };
    for (const Numbered& rule :
         {Numbered{"errors:", PassRule::Kind::MaxErrors, MaxAllowedErrors},
          Numbered{"quiz:", PassRule::Kind::MinAnswers, static_cast<std::int64_t>(MaxAnswers)}}) {
        // A text shorter than the prefix gives a shorter piece, which simply does not match.
        if (text.substr(0, rule.prefix.size()) != rule.prefix) continue;
        const auto number = parseWhole(text.substr(rule.prefix.size()), rule.most);
        // A bare `quiz:` ends here too, since an empty number is refused.
        if (!number) return std::nullopt;
        return PassRule{rule.kind, *number};
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> parseExamSpeed(std::string_view text) {
    const auto speed = parseWhole(text, MaxExamSpeed);
    // Zero must not get through: in GradingRules a speed of 0 means that none was given.
    if (!speed || *speed < MinExamSpeed) return std::nullopt;
    return static_cast<int>(*speed);
}

std::optional<std::vector<PassRule>> parsePassRules(std::string_view text) {
    std::vector<PassRule> rules;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos, which takes all the rest. `solid,quiz:7` gives
        // `solid`, then `quiz:7`. An empty piece, as after the comma in `solid,`, is no rule and
        // refuses the whole list.
        const auto rule = parsePassRule(text.substr(0, comma));
        if (!rule) return std::nullopt;
        rules.push_back(*rule);
        if (comma == std::string_view::npos) return rules;
        text.remove_prefix(comma + 1);
    }
}

std::string rulesText(const std::vector<PassRule>& rules) {
    std::string text;
    for (const PassRule& rule : rules) {
        if (!text.empty()) text += ',';
        if (rule.kind == PassRule::Kind::SolidCopy) text += "solid";
        if (rule.kind == PassRule::Kind::MaxErrors) text += "errors:" + std::to_string(rule.least);
        if (rule.kind == PassRule::Kind::MinAnswers) text += "quiz:" + std::to_string(rule.least);
    }
    return text;
}

bool needsQuiz(const std::vector<PassRule>& rules) {
    for (const PassRule& rule : rules)
        if (rule.kind == PassRule::Kind::MinAnswers) return true;
    return false;
}

std::optional<bool> holds(const PassRule& rule, const Grading& grading, int speed) {
    // Nothing and false differ: nothing lets verdictOf answer NeedsSpeed, so this test comes
    // before those that answer false.
    if (rule.kind == PassRule::Kind::SolidCopy && speed == 0) return std::nullopt;
    // A candidate who keys slower than the exam's speed has not sent the
    // exam, however few the errors.
    if (speed != 0 && !grading.sentAtLeast(speed)) return false;
    switch (rule.kind) {
        case PassRule::Kind::SolidCopy: return grading.passedAt(speed);
        // With sentErrors set, the alignment's total plays no part, even when sentErrors is 0.
        case PassRule::Kind::MaxErrors: return grading.sentErrors.value_or(grading.errors.total()) <= rule.least;
        case PassRule::Kind::MinAnswers:
            return grading.quiz && static_cast<std::int64_t>(grading.quiz->right) >= rule.least;
    }
    return false;
}

// One rule that holds outweighs any that cannot be decided. With `solid,quiz:7` and no speed, 8
// right answers pass, while 6 leave NeedsSpeed, as solid copy might still hold. An empty list
// gives NotPassed.
Verdict verdictOf(const Grading& grading, const GradingRules& rules) {
    bool unknown = false;
    for (const PassRule& rule : rules.pass) {
        const std::optional<bool> held = holds(rule, grading, rules.speed);
        if (held && *held) return Verdict::Passed;
        if (!held) unknown = true;
    }
    return unknown ? Verdict::NeedsSpeed : Verdict::NotPassed;
}

std::string_view verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Passed: return "passed";
        case Verdict::NotPassed: return "not passed";
        case Verdict::NeedsSpeed: break;
    }
    return "";
}

}  // namespace plor::grade
