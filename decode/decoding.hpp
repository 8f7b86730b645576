// What a decoding finds in a recording or a key log, kept as a value that a
// later step can grade, not only as text: the key timeline (each mark and
// gap with its length), each element as it was called, the characters with
// their elements and times, and the timing learnt from the sending.
//
// Times are in seconds from the start of the input; lengths in units are
// against the unit the decoder followed at that point of the sending, so
// that a sender who slows down keeps dits of about one unit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plor::decode {

/// One stretch of the key timeline: the key down (a mark) or up (a gap).
struct KeySpan {
    double start = 0;
    double length = 0;
    bool down = false;
};

/// How an element was called. An element whose length lies so near the
/// boundary between a dit and a dah that either could be meant is
/// Ambiguous, and carries the call the decoder took in `taken`.
enum class Call { Dit, Dah, Ambiguous };

struct Element {
    double start = 0;
    double length = 0;
    /// The length against the unit followed at the element.
    double units = 0;
    Call call = Call::Dit;
    /// The call used for the character: Dit or Dah.
    Call taken = Call::Dit;
};

/// What a gap between two marks was taken for.
enum class GapKind { Element, Character, Word };

struct Gap {
    double start = 0;
    double length = 0;
    double units = 0;
    GapKind kind = GapKind::Element;
};

/// A decoded character: one sent character ("A"), or the letters of a
/// prosign in brackets ("<SK>"), with the elements it was read from.
struct Character {
    std::string text;
    std::size_t firstElement = 0;
    std::size_t elementCount = 0;
    double start = 0;
    double end = 0;
    /// A word gap stands before it.
    bool wordBefore = false;
    /// Its elements made no character, and the nearest one was taken (an
    /// ambiguous element called the other way, or letters run together
    /// read as a prosign).
    bool repaired = false;
};

/// The timing learnt from the sending, averaged over it.
struct Timing {
    /// The unit: the mean of a dit and the gap inside a character, which a
    /// heavy or light weight leaves as it is.
    double unitSeconds = 0;
    double characterWpm = 0;
    /// The speed of the whole text, by the gaps between characters and words
    /// as the ARRL's stretch of them counts it.
    double overallWpm = 0;
    /// A dah's length in dits.
    double dahRatio = 0;
    /// The share of a dit and the gap after it that the key is down.
    double weight = 0;
    /// Mean gaps in units: inside a character, between characters, between
    /// words (0 where the sending had none).
    double elementGapUnits = 0;
    double characterGapUnits = 0;
    double wordGapUnits = 0;
    /// The unit at the start and at the end of the sending, in seconds, to
    /// show a drift of speed.
    double firstUnitSeconds = 0;
    double lastUnitSeconds = 0;
};

struct Decoding {
    /// False when the input holds no Morse: noise alone, silence, a tone
    /// that is never keyed.
    bool found = false;
    /// The tone's pitch; 0 for a key log.
    double toneHz = 0;
    /// The tone of another station heard beside it, or 0.
    double otherToneHz = 0;
    std::vector<KeySpan> timeline;
    std::vector<Element> elements;
    /// The gap after each element but the last: gaps[i] follows elements[i].
    std::vector<Gap> gaps;
    std::vector<Character> characters;
    Timing timing;
    /// The characters sent, prosigns counted as their letters.
    std::size_t sentCharacters() const;
};

/// The most columns of a line of the decoded text.
inline constexpr std::size_t DecodedLineColumns = 72;

/// The decoded text: the characters in capitals, words split by single
/// spaces, lines of at most DecodedLineColumns columns broken between words
/// (a longer word is cut), each line ended by a newline.
std::string decodedText(const Decoding& decoding);

}  // namespace plor::decode
