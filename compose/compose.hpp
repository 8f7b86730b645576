// Composing an exam text: a QSO of the length the test is to last, holding
// every character the exam requires, with ten questions on what it says.
//
// The text is a function of the seed, the speed and the minutes alone: the
// same three give the same bytes with every compiler and on every system.
// Nothing here opens or closes a file; the writers write to the streams
// they are handed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compose/compose_settings.hpp"
#include "compose/qso.hpp"
#include "text/output_stream.hpp"

namespace plor::compose {

/// The questions of a quiz.
inline constexpr std::size_t QuizQuestions = 10;

struct ComposedExam {
    std::string text;        // lines of at most 72 columns, each ending in a line feed
    SlotCount slots = 0;     // as the report counts them
    std::vector<Fact> quiz;  // QuizQuestions questions, in the order the text answers them
};

/// The exam for `settings`, or nothing when its minutes are too few to hold
/// every required character at its speed (fewer than minMinutes), or,
/// which no seed has been seen to do, when no draw of a million fits.
[[nodiscard]] std::optional<ComposedExam> composeExam(const ComposeSettings& settings);

/// The text, as it is to be sent.
void writeExamText(const ComposedExam& exam, OutputStream& out);

/// A line `Questions`, the questions as `N. QUESTION ____`, a line
/// `Answers`, the answers as `N. ANSWER`.
void writeQuiz(const ComposedExam& exam, OutputStream& out);

}  // namespace plor::compose
