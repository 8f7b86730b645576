// The generator, the bounded Gaussian, and the levels, from integer
// arithmetic and IEEE basic operations only.
#include "record/band_random.hpp"

#include "record/keyed_tone.hpp"
#include "base/splitmix64.hpp"

namespace plor::record {
namespace {

constexpr std::uint64_t rotateLeft(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

}  // namespace

BandRandom::BandRandom(std::uint32_t seed, BandStream stream) {
    std::uint64_t x = (static_cast<std::uint64_t>(stream) << 32) | seed;
    for (std::uint64_t& word : state_) word = splitMix64(x);
}

std::uint64_t BandRandom::next() {
    const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
}

std::uint32_t BandRandom::below(std::uint32_t count) {
    return static_cast<std::uint32_t>(((next() >> 32) * count) >> 32);
}

double BandRandom::gaussian() {
    // Six uniform integers from 0 to 2^32 - 1, two from each draw. Their sum
    // has mean 3 (2^32 - 1) and variance close to 2^63 (a sixth of that is
    // (2^64 - 1) / 12); it and its distance from the mean are exact in a
    // double, so the result is symmetric to the last bit.
    std::uint64_t sum = 0;
    for (int draw = 0; draw < 3; ++draw) {
        std::uint64_t bits = next();
        sum += (bits >> 32) + (bits & 0xFFFFFFFFU);
    }
    constexpr double Mean = 3.0 * 4294967295.0;
    constexpr double Scale = 1.4142135623730951 / 4294967296.0;  // sqrt(2) / 2^32
    return (static_cast<double>(sum) - Mean) * Scale;
}

double powerRatio(int db) {
    // 10^(db/10) = 10^tens * 10^(tenths/10): the first exact or one
    // correctly rounded division, the second from a table.
    static constexpr double Tenths[10] = {1.0,
                                          1.2589254117941673,
                                          1.5848931924611136,
                                          1.9952623149688795,
                                          2.51188643150958,
                                          3.1622776601683795,
                                          3.9810717055349722,
                                          5.011872336272722,
                                          6.309573444801933,
                                          7.943282347242816};
    int tens = db >= 0 ? db / 10 : -((-db + 9) / 10);
    int tenths = db - 10 * tens;
    double power = 1.0;
    for (int i = 0; i < (tens >= 0 ? tens : -tens); ++i) power *= 10.0;
    if (tens < 0) power = 1.0 / power;
    return power * Tenths[tenths];
}

double turnCosine(std::int64_t phase, std::int64_t period) { return turnSine(phase, period, 1); }

}  // namespace plor::record
