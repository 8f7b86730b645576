// What a composed exam is asked to be: its seed, its speed, its minutes and
// its month, with the checks of the values the command line gives.
#pragma once

#include <cstdint>
#include <optional>

#include "compose/heard_length.hpp"
#include "text/alphabet.hpp"
#include "text/decimal.hpp"

namespace plor::compose {

inline constexpr int MinSpeed = 5;
inline constexpr int MaxSpeed = 40;
inline constexpr int MinMinutes = 1;
inline constexpr int MaxMinutes = 60;

/// How far a composed text may run past its length: it ends on a whole
/// word, so it cannot always stop on the slot.
inline constexpr SlotCount MaxOver = 5;

/// The fewest slots a composed text can have: the first over, with every
/// required character where a QSO puts it, in its shortest forms.
inline constexpr SlotCount MinSlots = 120;

struct ComposeSettings {
    std::uint64_t seed = 0;
    int speed = 5;    // words per minute, MinSpeed to MaxSpeed
    int minutes = 5;  // MinMinutes to MaxMinutes
    int month = 0;    // 1 to 12, the month the QSO is held in; 0: drawn with the seed
};

/// The slots of a test that lasts `minutes` at `speed`.
[[nodiscard]] constexpr SlotCount lengthInSlots(int speed, int minutes) { return slotsPerMinute(speed) * minutes; }

/// How long the shortest first over may be heard: MinSlots slots of a text
/// as dense as a first over is (its report, prices and times are digits,
/// of five elements each), at most 8 units inside characters and 3.5 units
/// of gaps between them a slot, the second of which Farnsworth spacing
/// stretches.
inline constexpr std::uint64_t DenseUnitsPerSlot = 8;
inline constexpr std::uint64_t DenseGapHalvesPerSlot = 7;

/// The fewest minutes a composed text lasts at `speed`: those in which the
/// recording holds the shortest first over.
[[nodiscard]] constexpr int minMinutes(int speed) {
    const int character = recordedCharacterWpm(speed);
    const std::uint64_t ticks =
        MinSlots * (2 * DenseUnitsPerSlot * unitTicks(speed) + DenseGapHalvesPerSlot * stepTicks(speed, character)) / 2;
    const std::uint64_t minute = ticksPerMinute(speed, character);
    return static_cast<int>((ticks + minute - 1) / minute);
}

}  // namespace plor::compose
