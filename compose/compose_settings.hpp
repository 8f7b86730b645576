// What a composed exam is asked to be: its seed, its speed, its minutes and
// its month, with the checks of the values the command line gives.
#pragma once

#include <cstdint>
#include <optional>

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
[[nodiscard]] constexpr SlotCount lengthInSlots(int speed, int minutes) {
    return slotsPerMinute(speed) * minutes;
}

/// The fewest minutes a composed text lasts at `speed`.
[[nodiscard]] constexpr int minMinutes(int speed) {
    return static_cast<int>((MinSlots + slotsPerMinute(speed) - 1) / slotsPerMinute(speed));
}

}  // namespace plor::compose
