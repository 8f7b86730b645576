// The rules a grading gives its verdict by: the exam's speed, and how a copy
// passes, by a minute of solid copy at that speed or by its errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "grade/grading.hpp"

namespace plor {

/// The speeds an exam may be given at, in words per minute.
inline constexpr int MinExamSpeed = 1;
inline constexpr int MaxExamSpeed = 60;

/// The most errors a rule may allow: more than a test and a copy of the
/// most graded characters can have.
inline constexpr std::int64_t MaxAllowedErrors = std::int64_t{2} * MaxGradedCharacters;

struct PassRule {
    enum class Kind : std::uint8_t {
        SolidCopy,  // a minute of solid copy at the exam's speed
        MostErrors, // at most `mostErrors` errors
    };
    Kind kind = Kind::SolidCopy;
    std::int64_t mostErrors = 0;
};

struct GradingRules {
    /// The exam's speed; 0 when none was given, and the solid copy is then
    /// judged at each of GradedSpeeds.
    int speed = 0;
    PassRule pass;
};

/// A speed from 1 to 60, written as a whole number; nothing for anything else.
[[nodiscard]] std::optional<int> parseExamSpeed(std::string_view text);

/// `solid`, or `errors:K` with K a whole number from 0 to MaxAllowedErrors.
[[nodiscard]] std::optional<PassRule> parsePassRule(std::string_view text);

/// Whether the copy passed, where the rules give one verdict: always under
/// errors:K, and under solid when the exam's speed is given. Without a speed
/// the solid copy has a verdict at each of GradedSpeeds, and this is whether
/// it passed at the slowest.
[[nodiscard]] bool passes(const Grading& grading, const GradingRules& rules);

/// The verdict in a few words, for the summary of a session: "passed", "not
/// passed", or without a speed under solid, "passed at 13 wpm" for the
/// fastest of GradedSpeeds passed at.
[[nodiscard]] std::string_view verdictOf(const Grading& grading, const GradingRules& rules);

}  // namespace plor
