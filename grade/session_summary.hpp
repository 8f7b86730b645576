// A session: several candidates' copies graded against one test, each
// grading headed by its copy's name, then a summary with a line a copy, and
// the same summary as CSV for a spreadsheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/output_stream.hpp"
#include "grade/grading.hpp"
#include "grade/grading_rules.hpp"
#include "text/alphabet.hpp"

namespace plor::grade {

/// What the summary keeps of one copy: its name as typed, and its figures
/// when it was graded (nothing when it could not be read or was too long).
struct SessionCopy {
    struct Figures {
        SolidCopy solidCopy;
        ErrorCounts errors;
        std::optional<std::size_t> answersRight;  // with a quiz result
        std::string verdict;                      // empty without the exam's speed
        /// For a keyed copy: its uncorrected errors and the speeds it was
        /// sent at, overall and of the characters, in words per minute.
        struct Sent {
            std::int64_t uncorrected = 0;
            double wpm = 0;
            double characterWpm = 0;
        };
        std::optional<Sent> sent;
    };
    std::string name;
    std::optional<Figures> figures;
};

/// What the CSV says was applied: the test, the speed, the rules, and the
/// graded test's length, the same for every copy of the session.
struct SessionTest {
    std::string name;  // as typed
    GradingRules rules;
    std::int64_t characters = 0;
    SlotCount slots = 0;
};

/// The figures the summary keeps of `grading`.
[[nodiscard]] SessionCopy::Figures figuresOf(const Grading& grading, const GradingRules& rules);

/// "Copy     2 of     3: NAME" and an empty line, before the grading of
/// the `number`-th copy of `count`.
void writeCopyHeading(const std::string& name, std::size_t number, std::size_t count, OutputStream& report);

/// The line in place of a grading for a copy that was not graded, and why
/// is on the status stream.
void writeNotGraded(OutputStream& report);

/// The summary: an empty line, "Summary of     3 copies:", an empty line,
/// the column heads, and a line a copy in the order given:
///
///       solid    from  errors   wrong  missed   extra  verdict           copy
///          55      13       3       1       1       1  passed            copy.txt
///
/// `solid` is the longest solid copy in slots and `from` the slot of the
/// test it starts at; a column `answers` after `extra` when some copy's quiz
/// was graded; the verdict is empty without the exam's speed; a copy not
/// graded has only its verdict, "not graded".
void writeSessionSummary(const std::vector<SessionCopy>& copies, OutputStream& report);

/// The summary as CSV (RFC 4180: CR LF line ends, a header row that names
/// every column). Each row says what was applied, the test's name, the
/// speed (empty when not given), the rules and the graded test's characters
/// and slots, then the copy's name and figures. Names are as typed and
/// always quoted, with their quotes doubled, and so are the rules; a name
/// that a spreadsheet would take for a formula, beginning with = + - @ or a
/// tab or carriage return, is written with a ' before it, as spreadsheets
/// themselves mark text. The last three columns are a keyed copy's
/// uncorrected errors and the speeds it was sent at, with one decimal,
/// empty for a written copy.
void writeSummaryCsv(const SessionTest& test, const std::vector<SessionCopy>& copies, OutputStream& csv);

}  // namespace plor::grade
