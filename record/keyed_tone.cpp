// The samples of a keyed element, from a polynomial sine and integer phases.
//
// The phase of the tone is kept as an integer, tone * n mod rate, so it is
// exact however long the element; only its quarter of a turn goes through
// the polynomial. The build turns off the contraction of a * b + c into one
// fused instruction, so every compiler evaluates the same operations.
#include "record/keyed_tone.hpp"

namespace plor::record {
namespace {

// Rounds to the nearest whole number, halves away from zero. Conversion to
// an integer truncates, which is exact, so no rounding mode is involved.
int roundToInt(double value) { return value >= 0 ? static_cast<int>(value + 0.5) : -static_cast<int>(0.5 - value); }

}  // namespace

double quarterSine(double x) {
    // The Taylor series of sin(pi/2 x) to the 15th power: on [0, 1] the
    // first term left out is below 7e-12.
    constexpr double C1 = 1.5707963267948966;
    constexpr double C3 = -0.6459640975062462;
    constexpr double C5 = 0.07969262624616703;
    constexpr double C7 = -0.004681754135318687;
    constexpr double C9 = 0.00016044118478735975;
    constexpr double C11 = -3.598843235212084e-06;
    constexpr double C13 = 5.692172921967924e-08;
    constexpr double C15 = -6.688035109811464e-10;
    double x2 = x * x;
    return x * (C1 + x2 * (C3 + x2 * (C5 + x2 * (C7 + x2 * (C9 + x2 * (C11 + x2 * (C13 + x2 * C15)))))));
}

KeyedTone::KeyedTone(int toneHz, int sampleRate, int riseMs)
    : toneHz_(toneHz), sampleRate_(sampleRate), riseSamples_(static_cast<double>(riseMs * sampleRate) / 1000.0) {}

double turnSine(std::int64_t phase, std::int64_t period, int quartersAhead) {
    // Which quarter of the turn, and how far into it, in exact integers.
    std::int64_t quarters = 4 * phase;
    std::int64_t quadrant = quarters / period;
    std::int64_t into = quarters - quadrant * period;
    double whole = static_cast<double>(period);
    double rising = static_cast<double>(into) / whole;
    double falling = static_cast<double>(period - into) / whole;
    switch ((quadrant + quartersAhead) % 4) {
        case 0: return quarterSine(rising);
        case 1: return quarterSine(falling);
        case 2: return -quarterSine(rising);
        default: return -quarterSine(falling);
    }
}

double KeyedTone::sineAt(std::int64_t phase) const { return turnSine(phase, sampleRate_); }

void KeyedTone::render(std::size_t length, std::int16_t* out) const {
    // The rise and the fall each take at most half of the element. The
    // envelope is taken at the middle of each sample, which makes it
    // symmetric: the fall is the rise backwards.
    double duration = static_cast<double>(length);
    double rise = riseSamples_ < duration / 2 ? riseSamples_ : duration / 2;
    std::int64_t phase = 0;
    for (std::size_t n = 0; n < length; ++n) {
        double t = static_cast<double>(n) + 0.5;
        double envelope = 1.0;
        if (t < rise) {
            double s = quarterSine(t / rise);
            envelope = s * s;
        } else if (duration - t < rise) {
            double s = quarterSine((duration - t) / rise);
            envelope = s * s;
        }
        out[n] = static_cast<std::int16_t>(roundToInt(Amplitude * envelope * sineAt(phase)));
        phase += toneHz_;
        if (phase >= sampleRate_) phase -= sampleRate_;
    }
}

}  // namespace plor::record
