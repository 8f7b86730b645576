// A candidate's page as candidates write it: a head (name, call, date), the
// copy, and after it, where the exam had a quiz, the numbered answers.
//
// The page is taken block by block as it is read (the run's readWhole calls
// add()) and held as its lines, since the head and the answers are lines.
//
// The answers are the lines after the last `Answers` line (any case), or,
// without one, the numbered lines that end the page: `1. ANSWER`, `1)
// ANSWER`, `1 ANSWER`, one a line or several on one (`1. W1ABC 2. JOE`).
// A copy line may start with a number too (the test sends `5 W`, `599`,
// `1 KM`), so numbered lines without the heading are answers only where
// their numbers run upwards from the block's start to the page's end, and
// the block starts at question 1 or holds three answers at least: a lone
// `5 W` or `1 KM` at the end of the copy stays copy. The quiz's key file
// ends with the same block, which is read the same way; each of its answers
// may give its accepted forms after it, each after ` | ` (answers.hpp).
//
// The head is read against the test, since only the test tells a copy line
// from a line that is no copy: the lines at the top that are labelled
// (`Name:`, `Call:`, `Date:`) or that hold no word the test sends, up to
// MaxHeadLines of them, before the first line that does.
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

/// The answers of an answers block: byNumber[N - 1] is answer N, as
/// written but for the spaces around it; nothing where none is given.
struct NumberedAnswers {
    std::vector<std::optional<std::string>> byNumber;
};

/// The highest answer number read; higher numbers are not answers.
inline constexpr std::size_t MaxAnswers = 99;

/// The most lines of a page's head: a name, a call, a date, an exam and a
/// speed, and no more, so that a copy that begins badly is not taken as one.
inline constexpr std::size_t MaxHeadLines = 5;

/// The longest line a head holds, a line of the candidate's sheet: a
/// longer one is copy.
inline constexpr std::size_t MaxHeadLineBytes = 72;

/// The labels of a head's lines, before their colon, in capitals.
inline constexpr std::string_view HeadLabels[] = {"NAME", "CALL",      "CALLSIGN", "CALL SIGN",
                                                  "DATE", "CANDIDATE", "EXAM",     "SPEED"};

/// Where a page's answers are read: a key's only under its `Answers`
/// heading, since its questions are numbered too; a candidate's also
/// without it, after the copy.
enum class AnswersRead { UnderHeading, AfterCopy };

class CandidatePage {
public:
    /// `most` sent characters at most on the page.
    explicit CandidatePage(std::size_t most, AnswersRead read = AnswersRead::AfterCopy) : most_(most), read_(read) {}

    /// Takes the next block of the page; false once the page holds more
    /// sent characters than it may, and the reading stops.
    [[nodiscard]] bool add(const unsigned char* bytes, std::size_t size);

    /// Ends the page: its last line, when it has no line end, is taken, and
    /// the answers are cut from the copy. Returns false when it is too long.
    [[nodiscard]] bool finish();

    /// Takes the head from the top of the copy, read against `test`'s words.
    void readHead(const SentText& test);

    /// The copy's text: the page's lines after the head, before the
    /// answers, written zeros as digits.
    std::string_view copyText() const;

    /// The copy's sent characters, as the grading reads them.
    const SentText& copy() const { return copy_; }
    /// Sets the copy as the grading read it (its prosigns: copy_prosigns.hpp).
    void setCopy(SentText copy) { copy_ = std::move(copy); }

    /// The head's lines, without their line ends; none before readHead().
    const std::vector<std::string>& head() const { return head_; }

    /// The answers; nothing when the page has none.
    const std::optional<NumberedAnswers>& answers() const { return answers_; }

private:
    bool takeLine(std::string_view line);
    std::string_view lineAt(std::size_t index) const;

    std::size_t most_;
    AnswersRead read_;
    std::size_t counted_ = 0;        // sent characters on the page so far
    std::string text_;               // the lines, each with its line end
    std::vector<std::size_t> ends_;  // where each line of text_ ends
    std::string line_;               // the line being read, up to its line end
    std::size_t copyFirst_ = 0;      // the first line of the copy, after the head
    std::size_t copyEnd_ = 0;        // the line the answers begin at
    bool finished_ = false;
    bool tooLong_ = false;
    SentText copy_{SentText::MaxCharacters};
    std::vector<std::string> head_;
    std::optional<NumberedAnswers> answers_;
};

/// `text` with each written zero (`Ø`, `ø`, `∅`) as the digit 0.
[[nodiscard]] std::string withZerosAsDigits(std::string_view text);

/// Whether `line` is the line that opens the answers: `Answers` in any case,
/// with spaces, a colon, or a carriage return around it.
[[nodiscard]] bool isAnswersLine(std::string_view line);

/// Whether `line` is a labelled line of a head: a HeadLabels word, any
/// case, then a colon.
[[nodiscard]] bool isHeadLine(std::string_view line);

/// The numbered answers of `lines` (an answers block after its heading):
/// each line that starts with a number from 1 to MaxAnswers and `.` or `)`
/// (or a space), and further answers on the same line numbered after it;
/// other lines are not answers.
[[nodiscard]] NumberedAnswers readNumberedAnswers(std::string_view lines);

}  // namespace plor::grade
