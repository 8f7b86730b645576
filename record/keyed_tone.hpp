// The sound of one keyed element: a sine at the tone, half of full scale,
// under a raised-cosine (sin^2) rise and fall so that the keying makes no
// clicks.
//
// The tone starts at phase 0 at each element's start, so an element's
// samples depend only on its length, and the recording renders each length
// once. The samples are computed from IEEE basic operations alone, with a
// fixed polynomial for the sine and explicit rounding, never through the C
// library's sin or cos: those differ in the last bit between C libraries,
// and the same command must write the same bytes on every system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plor::record {

/// sin(pi/2 * x) for x from 0 to 1, to within 1e-11: a quarter of a sine
/// wave, from which the tone and the shaping are both made.
double quarterSine(double x);

/// sin(2 pi * (phase / period + quartersAhead / 4)) for 0 <= phase < period,
/// from quarterSine, the quadrant found in exact integers: one quarter ahead
/// is the cosine.
double turnSine(std::int64_t phase, std::int64_t period, int quartersAhead = 0);

class KeyedTone {
public:
    /// Values within the ranges of record_settings.hpp.
    KeyedTone(int toneHz, int sampleRate, int riseMs);

    /// Writes an element of `length` samples to `out`.
    void render(std::size_t length, std::int16_t* out) const;

    /// The peak of the tone: half of full scale.
    static constexpr int Amplitude = 16384;

private:
    /// The tone's value at a phase given in 1/sampleRate turns.
    double sineAt(std::int64_t phase) const;

    std::int64_t toneHz_;
    std::int64_t sampleRate_;
    double riseSamples_;
};

}  // namespace plor::record
