// The parts of the sending grading that its files share: the characters of
// the test and of the keying as they are aligned, and each step's entry
// point. The grading is cut by concern (the corrections, the alignment of
// characters and elements, the fist's figures) so that each reads alone;
// this header is internal to grade/, and only those files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grade/sending_grading.hpp"

namespace plor::grade::sending {

/// A character of the test as it is keyed: a prosign's letters are one.
struct TestUnit {
    std::string text;  // a prosign as <SK>
    std::string code;  // '.' and '-'
    bool wordBefore = false;
    SlotCount slot = 0;
};

/// A keyed character left after the corrections.
struct KeyedUnit {
    const KeyedCharacter* character = nullptr;
    std::string code;  // '.', '-' and '?'
    bool wordBefore = false;
};

// The corrections (sending_corrections.cpp).

/// The keyed characters with the corrections made, and the corrections, each
/// with the index of the first character sent again.
struct Corrected {
    std::vector<KeyedUnit> units;
    std::vector<Correction> corrections;
    std::vector<std::size_t> againAt;
};

/// The decoded text of `units` from `from` to `to` (not included), words
/// apart by spaces.
std::string joinedText(const std::vector<KeyedUnit>& units, std::size_t from, std::size_t to);

/// The keyed copy with each error sign's word taken back, and what each took.
Corrected makeCorrections(const KeyedCopy& keyed);

/// How many of `units` are the keyed warm-up: the leading words of V alone.
std::size_t keyedWarmUpOf(const std::vector<KeyedUnit>& units);

// The alignment (sending_alignment.cpp).

/// The faults of one keyed code against the test's, and their cost.
struct ElementAlignment {
    int cost = 0;
    std::vector<ElementFault> faults;
};

/// The faults of `keyed` against `test` (codes of '.', '-' and '?') and
/// their cost; the cost alone unless `withFaults`.
ElementAlignment alignElements(std::string_view test, std::string_view keyed, bool withFaults);

/// What a step of the character alignment took: test units, keyed units.
enum class Step : std::uint8_t { Start, Pair, Split, RunTogether, Missed, Extra };

struct Group {
    Step step = Step::Pair;
    std::size_t test = 0;   // the first test unit
    std::size_t keyed = 0;  // the first keyed unit
    std::size_t tests() const { return step == Step::RunTogether ? 2 : step == Step::Extra ? 0 : 1; }
    std::size_t keyeds() const { return step == Step::Split ? 2 : step == Step::Missed ? 0 : 1; }
};

/// The steps of the reading with the fewest errors, in the test's order.
std::vector<Group> alignCharacters(const std::vector<TestUnit>& test, const std::vector<KeyedUnit>& keyed);

// The fist's figures (sending_fist.cpp).

/// The means and spreads of the dits, dahs and gaps keyed.
void measureLengths(const KeyedCopy& keyed, FistReport& fist);

/// The speed at the start and at the end of the sending.
void measureDrift(const KeyedCopy& keyed, FistReport& fist);

/// Whether an element or a gap inside `character` is farther from the mean
/// of its kind than MistimedShare of it; `fist` has its lengths measured.
bool isMistimed(const KeyedCharacter& character, const FistReport& fist);

/// The overall speed, as a stopwatch times it, and the characters' speed.
SpeedSent measureSpeed(const KeyedCopy& keyed);

}  // namespace plor::grade::sending
