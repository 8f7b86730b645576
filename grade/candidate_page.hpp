// A candidate's page as written: the copy, and after it, where the exam had
// a quiz, a line `Answers` (any case) and the numbered answers, `1. ...`, as
// the composed quiz numbers its questions. The quiz's key file has the same
// last block, which is read the same way.
//
// The page is taken block by block as it is read (the run's readWhole calls
// add()); it is cut into lines, since the answers are lines. Only the lines
// after the last `Answers` line are the answers: an earlier one, and what
// follows it, was part of the copy after all.
//
// Zeros as people write them: in the copy and in the answers, a slashed
// zero, `Ø` or `ø`, and the empty-set sign `∅` (their UTF-8 bytes) are the
// digit 0. The test itself is read as the report reads it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/sent_text.hpp"

namespace plor::grade {

/// The written zeros, as their UTF-8 bytes: `Ø`, `ø` and `∅`.
inline constexpr std::string_view WrittenZeros[] = {"\xC3\x98", "\xC3\xB8", "\xE2\x88\x85"};

/// The answers of an `Answers` block: byNumber[N - 1] is answer N, as
/// written but for the spaces around it; nothing where none is given.
struct NumberedAnswers {
    std::vector<std::optional<std::string>> byNumber;
};

/// The highest answer number read; lines with higher ones are not answers.
inline constexpr std::size_t MaxAnswers = 99;

class CandidatePage {
public:
    /// `most` sent characters at most in the copy, as SentText takes them.
    explicit CandidatePage(std::size_t most) : copy_(most) {}

    /// Takes the next block of the page; false once the copy holds more than
    /// it may, and the reading stops.
    [[nodiscard]] bool add(const unsigned char* bytes, std::size_t size);

    /// Ends the page: its last line, when it has no line end, is taken.
    /// Returns false when the copy is too long.
    [[nodiscard]] bool finish();

    /// The copy's sent characters, before the last `Answers` line.
    const SentText& copy() const { return copy_; }

    /// The answers after the last `Answers` line; nothing when the page has
    /// no such line.
    const std::optional<NumberedAnswers>& answers() const { return answers_; }

private:
    bool takeLine(std::string_view line);
    bool addToCopy(std::string_view text);

    SentText copy_;
    std::string line_;    // the line being read, up to its line end
    std::string block_;   // the lines from the last `Answers` line on
    bool inAnswers_ = false;
    bool finished_ = false;
    std::optional<NumberedAnswers> answers_;
};

/// `text` with each written zero (`Ø`, `ø`, `∅`) as the digit 0.
[[nodiscard]] std::string withZerosAsDigits(std::string_view text);

/// Whether `line` is the line that opens the answers: `Answers` in any case,
/// with spaces, a colon, or a carriage return around it.
[[nodiscard]] bool isAnswersLine(std::string_view line);

/// The numbered answers of `lines`, one a line, `N. ANSWER` (or `N)`), N
/// from 1 to MaxAnswers; other lines are not answers.
[[nodiscard]] NumberedAnswers readNumberedAnswers(std::string_view lines);

}  // namespace plor::grade
