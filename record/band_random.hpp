// The randomness of the band conditions, the same bits on every system: a
// xoshiro256** generator seeded through splitmix64, a bounded Gaussian made
// from integer uniforms, and the few powers of ten the levels need.
//
// Nothing here calls the C library's log, exp, pow, sin or cos, which
// differ in the last bit between C libraries; only IEEE basic operations
// (and sqrt, which IEEE 754 also requires to be correctly rounded) are used,
// and record/ is built without fused multiply-adds.
#pragma once

#include <array>
#include <cstdint>

namespace plor::record {

/// Each condition draws from its own stream, so that adding one condition
/// leaves the others' draws as they were.
enum class BandStream : std::uint64_t { Noise = 1, Jitter = 2, QrmText = 3, QrmStart = 4, Fading = 5, Fist = 6 };

class BandRandom {
public:
    BandRandom(std::uint32_t seed, BandStream stream);

    /// The next 64 random bits.
    std::uint64_t next();

    /// A whole number from 0 to `count` - 1 (count > 0), by multiply and
    /// shift: its bias, below count / 2^32, does not matter here.
    std::uint32_t below(std::uint32_t count);

    /// A multiple of 2^-53 from 0 to 1, 1 excluded.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }

    /// A value of mean 0 and variance 1, close to a Gaussian: the centred sum
    /// of six uniform 32-bit integers, scaled. It is exactly symmetric about
    /// 0 and never beyond GaussianBound either way.
    double gaussian();

    static constexpr double GaussianBound = 4.242640687119285;  // 3 * sqrt(2)

private:
    std::array<std::uint64_t, 4> state_;
};

/// 10^(db / 10), the power ratio of a whole number of dB from -100 to 100.
double powerRatio(int db);

/// cos(2 pi * phase / period) for 0 <= phase < period, from the polynomial
/// quarter sine of keyed_tone.hpp, the quadrant found in exact integers.
double turnCosine(std::int64_t phase, std::int64_t period);

}  // namespace plor::record
