// Composing an exam text: a QSO of the length the test is to last, holding
// every character the exam requires, with ten questions on what it says.
//
// The text is a function of the seed, the speed and the minutes alone: the
// same three give the same bytes with every compiler and on every system.
// Nothing here opens or closes a file; the writers write to the streams
// they are handed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compose/qso.hpp"
#include "text/alphabet.hpp"
#include "text/output_stream.hpp"

namespace plor::compose {

inline constexpr int LeastSpeed = 5;
inline constexpr int MostSpeed = 40;
inline constexpr int LeastMinutes = 1;
inline constexpr int MostMinutes = 60;

/// A minute at S words per minute is 5 x S slots (PARIS is 5 slots a word).
inline constexpr SlotCount SlotsPerWordMinute = 5;

/// How far a composed text may run past its length: a text ends with a
/// whole word, so it cannot stop on the slot.
inline constexpr SlotCount MostOver = 5;

/// The fewest slots a composed text can have: the first over, with every
/// required character where a QSO puts it, in its shortest forms.
inline constexpr SlotCount LeastSlots = 115;

/// The questions of a quiz.
inline constexpr std::size_t QuizQuestions = 10;

struct ComposeSettings {
    std::uint64_t seed = 0;
    int speed = 5;    // words per minute, LeastSpeed to MostSpeed
    int minutes = 5;  // LeastMinutes to MostMinutes
};

/// The slots of a test that lasts `minutes` at `speed`.
[[nodiscard]] constexpr SlotCount lengthInSlots(int speed, int minutes) {
    return SlotsPerWordMinute * speed * minutes;
}

/// The fewest minutes a composed text lasts at `speed`.
[[nodiscard]] constexpr int leastMinutes(int speed) {
    const SlotCount minute = SlotsPerWordMinute * speed;
    return static_cast<int>((LeastSlots + minute - 1) / minute);
}

struct ComposedExam {
    std::string text;        // lines of at most 72 columns, each ending in a line feed
    SlotCount slots = 0;     // as the report counts them
    std::vector<Fact> quiz;  // QuizQuestions questions, in the order the text answers them
};

/// The exam for `settings`, or nothing when its minutes are too few to hold
/// every required character at its speed (fewer than leastMinutes).
[[nodiscard]] std::optional<ComposedExam> composeExam(const ComposeSettings& settings);

/// The text, as it is to be sent.
void writeExamText(const ComposedExam& exam, OutputStream& out);

/// A line `Questions`, the questions as `N. QUESTION ____`, a line
/// `Answers`, the answers as `N. ANSWER`.
void writeQuiz(const ComposedExam& exam, OutputStream& out);

}  // namespace plor::compose
