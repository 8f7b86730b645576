// The grading of a candidate's copy against the test: the solid copy, the
// errors, and the alignment that places them, ready for the report.
//
// What is graded is the test after its warm-up against the part of the copy
// that the candidate copied it in. The warm-up is the test's leading words
// made of V alone (`VVV VVV VVV`), which no exam grades: a copy may hold
// them or not. A page's head (a name, a call, a date) is no copy at all
// (candidate_page.hpp); what else the candidate writes before and after the
// copy (`73 de Alice`) is left out, as the alignment's ends are free in the
// copy, never in the test.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade/alignment.hpp"
#include "grade/answers.hpp"
#include "grade/solid_copy.hpp"
#include "text/alphabet.hpp"
#include "text/decimal.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {

/// The most sent characters a test or a copy may have and still be graded.
inline constexpr std::size_t MaxGradedCharacters = std::size_t{1} << 20;

constexpr SlotCount slotsNeededAt(int wpm) { return slotsPerMinute(wpm); }

/// How much slower than the exam's speed a sending may be measured and
/// still count as sent at it: the decoder measures a speed within 2 %, and
/// reads a machine-timed sending at 13 wpm as 12.9.
inline constexpr double SentSpeedTolerance = 0.02;

struct Grading {
    /// In the test's slots and characters, the warm-up counted, as the
    /// listing numbers them.
    SolidCopy solidCopy;
    ErrorCounts errors;
    /// The alignment of the graded test against the graded part of the copy.
    std::vector<Edit> edits;
    /// The graded test: its slots and characters, the warm-up left out.
    SlotCount testSlots = 0;
    std::int64_t testCharacters = 0;
    /// The test's warm-up, in characters and slots; and the copy's own.
    std::size_t warmUp = 0;
    SlotCount warmUpSlots = 0;
    std::size_t copyWarmUp = 0;
    /// The copy's characters (its warm-up counted) left out before and
    /// after the part that is graded: copy[copyWarmUp + leftBefore, copyEnd).
    std::size_t leftBefore = 0;
    std::size_t copyEnd = 0;
    /// The page's head (name, call, date), left out of the copy.
    std::vector<std::string> head;
    /// The quiz, when there is a key and the copy has answers.
    std::optional<QuizResult> quiz;
    /// For a sending test, the keying's uncorrected errors, which a rule of
    /// errors counts in place of the copy's wrong, missed and extra
    /// characters.
    std::optional<std::int64_t> sentErrors;
    /// For a sending test, the overall speed it was keyed at, in words per
    /// minute: at an exam's speed, a sending slower than it passes no rule.
    std::optional<double> sentWpm;

    bool passedAt(int wpm) const { return solidCopy.slots >= slotsNeededAt(wpm); }
    /// Whether the sending (if this is one) was keyed at `wpm`, within how
    /// closely the decoder measures a speed, or faster.
    bool sentAtLeast(int wpm) const { return !sentWpm || *sentWpm >= wpm * (1 - SentSpeedTolerance); }
    std::size_t copyFirst() const { return copyWarmUp + leftBefore; }
};

/// The characters of the warm-up that opens `text`: its leading words of V
/// alone, when other words follow them.
[[nodiscard]] std::size_t warmUpOf(const SentText& text);

/// Grades `copy` against `test`, telling `progress` (when there is one) how
/// far the alignment has come. The quiz is graded apart (gradeAnswers).
[[nodiscard]] Grading gradeCopy(const SentText& test, const SentText& copy, AlignmentProgress* progress = nullptr);

}  // namespace plor::grade
