// The exact timing of the sending, in ticks, and its rounding to samples.
#include "record/morse_timing.hpp"

#include <limits>

namespace plor {

MorseTiming::MorseTiming(Speed speed, int sampleRate)
    : ticksPerSecond_(95 * std::int64_t{speed.character} * speed.overall),
      ticksPerUnit_(114 * std::int64_t{speed.overall}),
      ticksPerGapStep_(300 * std::int64_t{speed.character} - 186 * std::int64_t{speed.overall}),
      sampleRate_(sampleRate) {}

double MorseTiming::secondsAt(SendingPosition at) const {
    return static_cast<double>(ticksAt(at)) / static_cast<double>(ticksPerSecond_);
}

std::uint64_t MorseTiming::sampleAt(SendingPosition at) const {
    // ticks * rate / ticksPerSecond, rounded, without forming the product:
    // the whole seconds and the remainder are scaled apart.
    auto ticks = static_cast<std::uint64_t>(ticksAt(at));
    auto perSecond = static_cast<std::uint64_t>(ticksPerSecond_);
    auto rate = static_cast<std::uint64_t>(sampleRate_);
    std::uint64_t seconds = ticks / perSecond;
    std::uint64_t remainder = ticks % perSecond;
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();
    if (seconds > Largest / rate - 1) return Largest;
    return seconds * rate + (2 * remainder * rate + perSecond) / (2 * perSecond);
}

}  // namespace plor
