// Composing an exam: a QSO of the length the test is to last, holding
// every character the exam requires, with ten questions on what it says;
// the examiner's key (the exam's head, the test in the report's rows, the
// questions, and last the answers) and the candidate's sheet (sheet.hpp).
//
// The text is a function of the seed, the speed, the minutes and the month
// alone: the same four give the same bytes with every compiler and on
// every system, and one seed at two speeds or two lengths gives two texts
// that share nothing. Nothing here opens or closes a file; the writers
// write to the streams they are handed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compose/compose_settings.hpp"
#include "compose/qso.hpp"
#include "text/decimal.hpp"
#include "text/output_stream.hpp"

namespace plor::compose {

/// The questions of a quiz.
inline constexpr std::size_t QuizQuestions = 10;

struct ComposedExam {
    ComposeSettings settings;  // the month as drawn when none was given
    std::string text;          // lines of at most 72 columns, each ending in a line feed
    SlotCount slots = 0;       // as the report counts them
    // The minutes the recording at the exam's speed lasts (heard_length.hpp),
    // within 3 % of those asked: the one length the status line, the key
    // and the sheet give.
    DecimalText heardMinutes{};
    std::vector<Fact> quiz;          // QuizQuestions questions, in the order the text answers them
    std::vector<Fact> facts;         // every fact the text answers once, the quiz's among them
    std::vector<std::string> overs;  // the preamble, then each over's words
};

/// The exam for `settings`, or nothing when its minutes are too few to hold
/// every required character at its speed (fewer than minMinutes), or,
/// which no seed has been seen to do, when no draw of a million fits.
[[nodiscard]] std::optional<ComposedExam> composeExam(const ComposeSettings& settings);

/// The text, as it is to be sent.
void writeExamText(const ComposedExam& exam, OutputStream& out);

/// The exam's head as the key and the sheet give it: "Exam 7: 13 wpm, 3.01
/// minutes as recorded, 181 slots".
[[nodiscard]] std::string examHead(const ComposedExam& exam);

/// The forms a candidate's answer to `fact` is right in besides the answer
/// as the text gives it: a call without its /P, /M, /MM or /QRP, the town
/// of a QTH without its region or its offset, a sum without its currency.
[[nodiscard]] std::vector<std::string> acceptedForms(const Fact& fact);

/// The examiner's key: a line `Key to exam N` and the head, the test in the
/// report's numbered rows of 25 slots under its ruler, a line `Questions`
/// and the questions as `N. QUESTION`, and last a line `Answers` and the
/// answers as `N. ANSWER`, each followed by its accepted forms, each after
/// ` | ` (`9. 30 KM NW OF CARDIFF | CARDIFF`), which is what a grading of
/// quiz answers reads.
void writeKey(const ComposedExam& exam, OutputStream& out);

/// `text` as lines of at most `width` columns, the first beginning with
/// `first` and the others indented as far: a question on a page.
[[nodiscard]] std::vector<std::string> hangingLines(const std::string& first, const std::string& text,
                                                    std::size_t width);

}  // namespace plor::compose
