// The sending test: a candidate's keyed copy graded against the exam text.
//
// The keyed copy is read as an examiner hears it. First the corrections: the
// error sign (eight dits or more in one character) takes back the word it
// stands in, or the word before when a word gap comes before it, and what
// follows is that word sent again; a correction is told, never counted.
// What is left is aligned with the test character by character, each pair
// compared element by element, so that every fault has its kind: an element
// too many or too few, a dah for a dit or a dit for a dah, a character split
// in two or two run together, a character missed or one too many, a word
// space missing or one too many. Each fault is one error, as exams that
// grade sending count them. The same keyed copy also gives the speed it was
// sent at and the fist report: how long the dits, dahs and gaps were and how
// even, how the speed moved, which characters were mistimed, and the
// elements too close to the middle to call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade/keyed_copy.hpp"
#include "text/alphabet.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {

/// The most cells the alignment of a keyed copy may take: a test and a copy
/// of about 2000 characters each, far more than a sending test of ten
/// minutes at 20 wpm. A cell holds a byte for each of five states.
inline constexpr std::size_t MaxSendingCells = std::size_t{1} << 22;

/// How one element of a character differs from the test's code.
enum class ElementFault : std::uint8_t {
    ExtraDit,
    ExtraDah,
    ExtraElement,  // one too many, and too ambiguous to call
    MissingDit,
    MissingDah,
    DahForDit,
    DitForDah,
};

/// The words for a fault, as the report gives them: "an extra dit".
[[nodiscard]] std::string_view describeFault(ElementFault fault);

enum class SentErrorKind : std::uint8_t {
    Wrong,             // a character keyed with the wrong elements
    Split,             // one character sent as two
    RunTogether,       // two characters sent as one
    Missed,            // a character not sent
    Extra,             // a character sent that the test does not have there
    MissingWordSpace,  // a character gap where the test has a word gap
    ExtraWordSpace,    // a word gap where the test has a character gap
};

/// One uncorrected error of the sending.
struct SentError {
    SentErrorKind kind = SentErrorKind::Wrong;
    /// The slot of the test it stands at; for an extra character, the slot
    /// of the next test character, where the listing marks it.
    SlotCount slot = 0;
    /// The test's characters and their codes (a prosign as `<SK>`), and what
    /// was keyed for them as decoded, with its elements (`?` for one too
    /// ambiguous to call); characters apart stand apart by a space. A word
    /// space error names the character it stands before in `test`.
    std::string test;
    std::string testCode;
    std::string sent;
    std::string sentCode;
    /// The elements that differ, for Wrong, Split and RunTogether.
    std::vector<ElementFault> faults;
    /// For a split or a run together: whether a word gap stands inside it,
    /// between the two characters keyed or the two of the test.
    bool within = false;
};

/// An error sign and what it took back.
struct Correction {
    SlotCount slot = 0;     // the slot of the test where the word sent again stands
    std::string abandoned;  // the characters taken back, as decoded
    std::string again;      // the word sent after the error sign
};

/// The mean and standard deviation of some lengths, in units.
struct LengthSpread {
    double mean = 0;
    double deviation = 0;
    std::int64_t count = 0;
};

/// A character of the test that was sent right but with an element or a gap
/// inside it far from the candidate's own mean.
struct MistimedCharacter {
    std::string character;
    std::int64_t mistimed = 0;
    std::int64_t sent = 0;  // times it was sent right
};

struct AmbiguousElement {
    SlotCount slot = 0;
    std::string test;          // the test character it was sent for; empty for an extra one
    std::size_t element = 0;   // its place in the character, from 1
    std::size_t elements = 0;  // the character's elements
    double units = 0;
};

/// How far an element or a gap may be from the mean of its kind, as a share
/// of that mean, before its character is mistimed.
inline constexpr double MistimedShare = 0.3;

/// The characters most often mistimed that the report names.
inline constexpr std::size_t MaxMistimedNamed = 3;

struct FistReport {
    LengthSpread dits, dahs, elementGaps, characterGaps, wordGaps;
    /// The speed at the start and at the end of the sending, by a straight
    /// line through each character's own speed; only with three characters
    /// or more.
    bool hasDrift = false;
    double startWpm = 0;
    double endWpm = 0;
    std::vector<MistimedCharacter> mostMistimed;
    std::vector<AmbiguousElement> ambiguous;

    /// A dah's length in dits; 0 without a dit and a dah.
    double dahRatio() const { return dits.count > 0 && dahs.count > 0 ? dahs.mean / dits.mean : 0; }
    /// A dit's share of a dit and the gap after it, in percent; 0 without both.
    double weightPercent() const {
        return dits.count > 0 && elementGaps.count > 0 ? 100 * dits.mean / (dits.mean + elementGaps.mean) : 0;
    }
};

struct SpeedSent {
    /// Overall, as a stopwatch times it: the standard units keyed (fifty a
    /// word) over the time from the first key-down to the last key-up.
    double wpm = 0;
    double characterWpm = 0;  // of the characters themselves, 1.2 / unit
};

struct SendingGrading {
    /// The keyed copy as decoded with its corrections made, words apart by
    /// spaces: what is graded as a written copy.
    std::string copy;
    std::vector<SentError> errors;
    std::vector<Correction> corrections;
    SpeedSent speed;
    FistReport fist;

    std::int64_t uncorrected() const { return static_cast<std::int64_t>(errors.size()); }
};

/// Whether a keyed character is the error sign.
[[nodiscard]] bool isErrorSign(const KeyedCharacter& character);

/// Grades `keyed` against `test`; nothing when their alignment would take
/// more than MaxSendingCells.
[[nodiscard]] std::optional<SendingGrading> gradeSending(const SentText& test, const KeyedCopy& keyed);

}  // namespace plor::grade
