// splitmix64, the generator both of plor's seeded streams start from: the
// composer draws from it directly, the band conditions spread a seed over
// their generator's state with it, so that seeds that differ in one bit
// start far apart. Written out here so that a seed gives the same numbers
// with every compiler and standard library.
#pragma once

#include <cstdint>

namespace plor {

/// Steps `state` and returns the next 64 bits of its stream.
constexpr std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15U);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9U;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBU;
    return z ^ (z >> 31);
}

}  // namespace plor
