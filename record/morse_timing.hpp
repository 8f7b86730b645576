// When each element of the recording starts and ends: the PARIS unit and
// the Farnsworth gaps, counted exactly.
//
// The unit is u = 1.2 / C seconds; a dot lasts u, a dash 3u, the gap inside
// a character u. Between characters and words the gaps are 3 and 7 steps of
// ta / 19, where ta = (60 C - 37.2 S) / (C S) is the ARRL's stretch of the
// gaps for an overall speed S below the character speed C; at C = S a step
// is exactly u, which gives the standard 3u and 7u. Both u and a step are
// whole numbers of ticks of 1 / (95 C S) seconds (114 S and 300 C - 186 S),
// so any point of the sending is an exact count of ticks, and each element
// boundary is rounded to a sample from that count alone: rounding never
// accumulates, however long the text.
#pragma once

#include <cstdint>

#include "record/record_settings.hpp"

namespace plor {

/// A point of the sending, counted from the start of the first element:
/// the units of the characters behind it (their elements and the gaps inside
/// them) and the gap steps between those characters.
struct SendingPosition {
    std::int64_t units = 0;
    std::int64_t gapSteps = 0;
};

inline constexpr int CharacterGapSteps = 3;
inline constexpr int WordGapSteps = 7;

class MorseTiming {
public:
    /// `speed` must hold valid speeds (MinWpm <= overall <= character <= MaxWpm).
    MorseTiming(Speed speed, int sampleRate);

    /// The exact time of a position in seconds, for what the user is told.
    double secondsAt(SendingPosition at) const;

    /// The sample a position falls on, rounded to the nearest (halves up),
    /// counted from the first element's first sample. Saturates at the
    /// largest value instead of overflowing for an absurdly long text.
    std::uint64_t sampleAt(SendingPosition at) const;

    /// The silence before the first element and after the last: half a
    /// second, rounded to the nearest sample.
    std::uint64_t silenceSamples() const { return (static_cast<std::uint64_t>(sampleRate_) + 1) / 2; }

private:
    std::int64_t ticksAt(SendingPosition at) const {
        return at.units * ticksPerUnit_ + at.gapSteps * ticksPerGapStep_;
    }

    std::int64_t ticksPerSecond_;
    std::int64_t ticksPerUnit_;
    std::int64_t ticksPerGapStep_;
    std::int64_t sampleRate_;
};

}  // namespace plor
