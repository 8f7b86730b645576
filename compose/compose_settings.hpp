// What a composed exam is asked to be: its seed, its speed, its minutes and
// its month, with the checks of the values the command line gives.
#pragma once

#include <cstdint>
#include <optional>

#include "text/alphabet.hpp"
#include "text/decimal.hpp"

namespace plor::compose {

inline constexpr int LeastSpeed = 5;
inline constexpr int MostSpeed = 40;
inline constexpr int LeastMinutes = 1;
inline constexpr int MostMinutes = 60;

/// How far a composed text may run past its length: it ends on a whole
/// word, so it cannot always stop on the slot.
inline constexpr SlotCount MostOver = 5;

/// The fewest slots a composed text can have: the first over, with every
/// required character where a QSO puts it, in its shortest forms.
inline constexpr SlotCount LeastSlots = 120;

struct ComposeSettings {
    std::uint64_t seed = 0;
    int speed = 5;    // words per minute, LeastSpeed to MostSpeed
    int minutes = 5;  // LeastMinutes to MostMinutes
    int month = 0;    // 1 to 12, the month the QSO is held in; 0: drawn with the seed
};

/// The slots of a test that lasts `minutes` at `speed`.
[[nodiscard]] constexpr SlotCount lengthInSlots(int speed, int minutes) {
    return slotsPerMinute(speed) * minutes;
}

/// The fewest minutes a composed text lasts at `speed`.
[[nodiscard]] constexpr int leastMinutes(int speed) {
    return static_cast<int>((LeastSlots + slotsPerMinute(speed) - 1) / slotsPerMinute(speed));
}

/// A seed: a whole number in decimal, 0 to 2^64 - 1.
[[nodiscard]] std::optional<std::uint64_t> parseSeed(const char* text);
/// Minutes, LeastMinutes to MostMinutes.
[[nodiscard]] std::optional<int> parseMinutes(const char* text);
/// A month, 1 to 12.
[[nodiscard]] std::optional<int> parseMonth(const char* text);

}  // namespace plor::compose
