// A keyed copy: what a candidate sent in a sending test, character by
// character, as the key went down and up. It is what the sending test grades,
// and it holds only what a grading needs: no samples, no key timeline. The
// job that decodes a recording or a key log fills it in; the grading never
// sees where it came from.
//
// Every length is in units, the length of a dot as learnt from the sending
// itself where it was keyed, so a sending that slows down or speeds up keeps
// its dits at about 1 unit throughout; the start times in seconds tell how
// the speed moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plor::grade {

/// One element as keyed: a dit, a dah, or one too close to the middle
/// between the two to call.
enum class KeyedKind : std::uint8_t { Dit, Dah, Unclear };

struct KeyedElement {
    KeyedKind kind = KeyedKind::Dit;
    double units = 1;  // how long the key was down
};

/// The gap keyed before a character: none before the first, the gap between
/// characters, or a word gap.
enum class KeyedGap : std::uint8_t { None, Character, Word };

struct KeyedCharacter {
    /// The character as decoded: one sent character, a prosign as `<SK>`, or
    /// empty where no character has the code keyed.
    std::string text;
    std::vector<KeyedElement> elements;
    /// The gaps between its elements, in units: one fewer than the elements.
    std::vector<double> elementGaps;
    KeyedGap gapBefore = KeyedGap::None;
    double gapUnits = 0;      // the length of the gap before it
    double startSeconds = 0;  // when its first element began
    double endSeconds = 0;    // when its last element ended

    /// The units from its first element's start to its last element's end.
    double units() const {
        double sum = 0;
        for (const KeyedElement& element : elements) sum += element.units;
        for (double gap : elementGaps) sum += gap;
        return sum;
    }
};

struct KeyedCopy {
    std::vector<KeyedCharacter> characters;
    /// The unit as learnt over the whole sending, in seconds; used for the
    /// speed only when the start times cannot give it (a single character).
    double unitSeconds = 0;
};

}  // namespace plor::grade
