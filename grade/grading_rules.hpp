// The rules a grading gives its verdict by: the exam's speed, and how a copy
// passes: by a minute of solid copy at that speed, by its errors, or by its
// quiz answers; several rules joined by commas pass a copy when any holds
// (`solid,quiz:7`, the US rule).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade/grading.hpp"

namespace plor::grade {

/// The speeds an exam may be given at, in words per minute.
inline constexpr int MinExamSpeed = 1;
inline constexpr int MaxExamSpeed = 60;

/// The most errors a rule may allow: more than a test and a copy of the
/// most graded characters can have.
inline constexpr std::int64_t MaxAllowedErrors = std::int64_t{2} * MaxGradedCharacters;

struct PassRule {
    enum class Kind : std::uint8_t {
        SolidCopy,   // a minute of solid copy at the exam's speed
        MaxErrors,   // at most `least` errors
        MinAnswers,  // at least `least` quiz answers right
    };
    Kind kind = Kind::SolidCopy;
    std::int64_t least = 0;  // the rule's number: most errors, or least answers
};

struct GradingRules {
    /// The exam's speed; 0 when none was given, and a rule of solid copy
    /// then gives no verdict.
    int speed = 0;
    /// Any of them passes a copy.
    std::vector<PassRule> pass{PassRule{}};
};

/// A speed from 1 to 60, written as a whole number; nothing for anything else.
[[nodiscard]] std::optional<int> parseExamSpeed(std::string_view text);

/// Rules joined by commas, each `solid`, `errors:K` with K a whole number
/// from 0 to MaxAllowedErrors, or `quiz:K` with K from 0 to MaxAnswers.
[[nodiscard]] std::optional<std::vector<PassRule>> parsePassRules(std::string_view text);

/// The rules as they are written on the command line, `solid,quiz:7`.
[[nodiscard]] std::string rulesText(const std::vector<PassRule>& rules);

/// Whether some rule needs the quiz's key.
[[nodiscard]] bool needsQuiz(const std::vector<PassRule>& rules);

enum class Verdict : std::uint8_t {
    Passed,
    NotPassed,
    NeedsSpeed,  // no rule holds, and a rule of solid copy needs the exam's speed
};

/// Whether `rule` holds for `grading`: nothing for solid copy without the
/// exam's speed; a quiz rule does not hold for a copy without a quiz result.
[[nodiscard]] std::optional<bool> holds(const PassRule& rule, const Grading& grading, int speed);

[[nodiscard]] Verdict verdictOf(const Grading& grading, const GradingRules& rules);

/// The verdict in a few words, for the summary of a session: "passed", "not
/// passed", or nothing without the exam's speed.
[[nodiscard]] std::string_view verdictText(Verdict verdict);

}  // namespace plor::grade
