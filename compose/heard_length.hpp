// The length of a composed text as a candidate hears it: the recording of
// the text at the exam's speed with the character speed a recording takes
// by default (Farnsworth timing below it), keyed by the rules of Morse
// timing (text/morse_timing.hpp). The composer sizes a text by this, not by
// its slots, so that the minutes asked are the minutes heard.
//
// Everything is counted in whole ticks of 10 x 19 x C x S a second, in
// which a unit (1.2 / C s) and a Farnsworth gap step (ta / 19) are both
// whole numbers: the length is exact, the same on every system, and the
// recording's keying of the same text gives the same ticks.
#pragma once

#include <cstdint>

#include "text/decimal.hpp"
#include "text/morse_timing.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {

/// The character speed of a recording at `wpm`: DefaultCharacterWpm, or
/// the speed where it is more.
[[nodiscard]] constexpr int recordedCharacterWpm(int wpm) {
    return wpm > DefaultCharacterWpm ? wpm : DefaultCharacterWpm;
}

/// The ticks of a unit (1.2 / C s) and of a Farnsworth gap step (ta / 19)
/// at `wpm` overall and `characterWpm`, in ticks of 10 x 19 x C x S a
/// second: 228 S and 600 C - 372 S.
[[nodiscard]] constexpr std::uint64_t unitTicks(int wpm) {
    return 60 * 10 * WordSpacingUnits / UnitsPerWord * static_cast<std::uint64_t>(wpm);
}
[[nodiscard]] constexpr std::uint64_t stepTicks(int wpm, int characterWpm) {
    return 10 * 60 * static_cast<std::uint64_t>(characterWpm) -
           10 * WordCharacterUnits * 60 / UnitsPerWord * static_cast<std::uint64_t>(wpm);
}
[[nodiscard]] constexpr std::uint64_t ticksPerMinute(int wpm, int characterWpm) {
    return 60 * 10 * WordSpacingUnits * static_cast<std::uint64_t>(characterWpm) * static_cast<std::uint64_t>(wpm);
}
static_assert(60 * 10 * WordSpacingUnits % UnitsPerWord == 0 && 10 * WordCharacterUnits * 60 % UnitsPerWord == 0,
              "a unit and a step are whole ticks");

struct HeardLength {
    std::uint64_t ticks = 0;  // from the first key-down to the last key-up
    std::uint64_t ticksPerMinute = 1;
};

/// How long `sent` lasts, recorded at `wpm`.
[[nodiscard]] HeardLength heardLength(const SentText& sent, int wpm);

/// The minutes of `length`, to two decimals, as the recording tells them.
[[nodiscard]] DecimalText heardMinutes(const HeardLength& length);

}  // namespace plor::compose
