// The rule of a prosign written in a text: `<`, two to seven letters, `>`,
// as <SK> or <BT>. Its letters are sent as one character; its brackets are
// markup, not sent. Anything else inside the brackets (a space, a digit,
// an eighth letter, another `<`) makes the `<` a plain character of the
// text. The reduction of a text to its sent characters and the notes on
// what is not sent both read prosigns through this one rule, so that the
// recording's count of unsent characters and the notes always agree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/alphabet.hpp"

namespace plor {

/// The brackets a text writes a prosign's letters in: markup, never sent.
inline constexpr char ProsignOpen = '<';
inline constexpr char ProsignClose = '>';

/// `letters` as a text writes them as one prosign: "<SK>".
inline std::string bracketedProsign(std::string_view letters) {
    std::string text(1, ProsignOpen);
    text += letters;
    text += ProsignClose;
    return text;
}

/// The fewest and the most letters of a prosign.
inline constexpr std::size_t MinProsignLetters = 2;
inline constexpr std::size_t MaxProsignLetters = 7;

class ProsignRule {
public:
    /// What a byte seen while a prosign is open does to it.
    enum class Step {
        Letter,  // one more letter of the prosign
        Closed,  // the `>` that closes it: its brackets are markup
        Broken,  // the `<` was a plain character; the byte is seen as usual
    };

    /// A `<` was seen: a prosign may start after it.
    void open() {
        open_ = true;
        letters_ = 0;
    }

    bool isOpen() const { return open_; }
    /// The letters seen since the `<`.
    std::size_t letters() const { return letters_; }

    /// Takes the next byte, which only an open prosign needs.
    Step see(unsigned char byte) {
        const unsigned char folded = foldByte(byte);
        if (folded >= 'A' && folded <= 'Z' && letters_ < MaxProsignLetters) {
            ++letters_;
            return Step::Letter;
        }
        open_ = false;
        return byte == ProsignClose && letters_ >= MinProsignLetters ? Step::Closed : Step::Broken;
    }

private:
    bool open_ = false;
    std::size_t letters_ = 0;
};

/// The prosigns an exam sends, and the forms a candidate writes each in a
/// copy, as exam copies are written: the grading reads each form as the
/// prosign, and the candidate's sheet and the manual page list the same
/// forms. The letters in brackets (`<BT>`) are how a text writes it.
struct ProsignForms {
    std::string_view letters;     // "BT"
    std::string_view written[4];  // the forms read, the bracketed one first
};

inline constexpr ProsignForms ProsignsWritten[] = {
    {"BT", {"<BT>", "BT", "=", "-"}},
    {"AR", {"<AR>", "AR", "+", {}}},
    {"KN", {"<KN>", "KN", "(", {}}},
    {"SK", {"<SK>", "SK", {}, {}}},
};

}  // namespace plor
