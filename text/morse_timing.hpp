// The timing of Morse code, as every job counts it: the recorder keys by it,
// the composer sizes an exam by it, the decoder and the sending test measure
// a sending against it. A dit is one unit, a dah three; the key is up one
// unit between the elements of a character, three between characters and
// seven between words; PARIS, with its word gap, is fifty units, so a unit
// lasts 1.2 s over the speed in words a minute.
//
// Farnsworth timing keys the characters at a character speed C and stretches
// only the gaps between characters and words so that the text as a whole
// runs at the slower overall speed S; the stretch is the ARRL's: the PARIS
// word's 19 units of gaps take ta = (60 C - 37.2 S) / (C S) seconds in all.
#pragma once

namespace plor {

/// The units of the elements and of the key-up gaps.
inline constexpr int DitUnits = 1;
inline constexpr int DahUnits = 3;
inline constexpr int ElementGapUnits = 1;
inline constexpr int CharacterGapUnits = 3;
inline constexpr int WordGapUnits = 7;

/// The units of the standard word PARIS with its word gap.
inline constexpr int UnitsPerWord = 50;
/// A unit lasts SecondsPerUnitAtOneWpm / wpm seconds: 60 s over 50 units.
inline constexpr double SecondsPerUnitAtOneWpm = 60.0 / UnitsPerWord;

/// PARIS's units inside its characters (the elements and the gaps between
/// them, 31) and between them (three character gaps and a word gap, 19):
/// Farnsworth timing stretches only the second.
inline constexpr int WordCharacterUnits = 31;
inline constexpr int WordSpacingUnits = UnitsPerWord - WordCharacterUnits;

/// The character speed of a recording of the slower tests when none is
/// given (the overall speed where that is higher): the recorder keys by it,
/// and the composer sizes an exam by the recording it gives.
inline constexpr int DefaultCharacterWpm = 15;

/// The seconds of one unit at `wpm`.
constexpr double unitSeconds(double wpm) { return SecondsPerUnitAtOneWpm / wpm; }

/// The speed whose unit lasts `seconds`.
constexpr double wpmOfUnit(double seconds) { return SecondsPerUnitAtOneWpm / seconds; }

/// The seconds that the word's WordSpacingUnits take at overall speed
/// `overallWpm` when its characters are keyed at `characterWpm` (the ARRL's
/// ta); at equal speeds, WordSpacingUnits units.
constexpr double farnsworthSpacingSeconds(double characterWpm, double overallWpm) {
    return 60.0 / overallWpm - WordCharacterUnits * unitSeconds(characterWpm);
}

/// The speed a stopwatch gives a sending: `units` standard units keyed (what
/// was sent, counted by the rules above from its first key-down to its last
/// key-up) over the `seconds` that took.
constexpr double stopwatchWpm(double units, double seconds) { return SecondsPerUnitAtOneWpm * units / seconds; }

}  // namespace plor
