// A hand fist keyed by rules of its own, apart from the recorder's, so that
// the decoder and the sending test are judged on keying plor did not make.
// Each fist is drawn from a seed: a speed, a dah of 2.8 to 4.0 dits, gaps
// between characters of 3.5 to 6 units and between words of 7 to 12, and a
// jitter of 10 to 25 %: every dit, dah and gap is off its nominal length by
// its own Gaussian share of it, no more than twice the jitter. The keying is
// written as a key log (`down MS` / `up MS`, whole milliseconds, as a key
// logger writes it), and the generator tells what it keyed, measured on the
// log itself: the stopwatch speed (the standard units of the text, fifty a
// word, over the time from the first key-down to the last key-up) and the
// mean dah over the mean dit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/morse_code.hpp"
#include "text/sent_text.hpp"

namespace plor::test {

struct HandFist {
    double wpm = 0;  // the unit's speed, before the fist's own timing
    double dahDits = 0;
    double characterGapUnits = 0;
    double wordGapUnits = 0;
    double jitter = 0;  // the deviation of each length, a share of it
};

struct HandKeying {
    HandFist fist;
    std::string keyLog;
    double stopwatchWpm = 0;
    double dahRatio = 0;  // as keyed: the mean dah over the mean dit
};

/// A fist drawn from `seed`, its unit at `lowestWpm` to `highestWpm`.
inline HandFist handFistOf(std::uint64_t seed, double lowestWpm = 10, double highestWpm = 25) {
    std::mt19937_64 random(seed);
    auto between = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    HandFist fist;
    fist.wpm = between(lowestWpm, highestWpm);
    fist.dahDits = between(2.8, 4.0);
    fist.characterGapUnits = between(3.5, 6.0);
    fist.wordGapUnits = between(std::max(7.0, fist.characterGapUnits + 2), 12.0);
    fist.jitter = between(0.10, 0.25);
    return fist;
}

/// Keys `text` with `fist`, the jitter drawn from `seed`.
inline HandKeying keyByHand(std::string_view text, const HandFist& fist, std::uint64_t seed) {
    SentText sent;
    static_cast<void>(sent.add(text));
    std::mt19937_64 random(seed ^ 0x9E3779B97F4A7C15ULL);
    std::normal_distribution<double> normal(0, 1);
    const double unitMs = 1200 / fist.wpm;
    auto jittered = [&](double nominalUnits) {
        const double share = std::clamp(normal(random), -2.0, 2.0) * fist.jitter;
        return nominalUnits * unitMs * (1 + share);
    };
    HandKeying keying;
    keying.fist = fist;
    double clock = 0;
    long long firstDown = -1, lastUp = 0;
    double standardUnits = 0, dits = 0, dahs = 0;
    int ditCount = 0, dahCount = 0;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const Gap gap = sent.gapBefore(at);
        if (gap == Gap::Word) {
            clock += jittered(fist.wordGapUnits);
            standardUnits += 7;
        } else if (gap == Gap::Character) {
            clock += jittered(fist.characterGapUnits);
            standardUnits += 3;
        } else if (gap == Gap::Joined) {
            clock += jittered(1);
            standardUnits += 1;
        }
        const MorseCode code = morseCode(static_cast<unsigned char>(sent.characters()[at]));
        for (int element = 0; element < code.length; ++element) {
            if (element > 0) {
                clock += jittered(1);
                standardUnits += 1;
            }
            const bool dah = code.isDah(element);
            const auto down = std::llround(clock);
            clock += jittered(dah ? fist.dahDits : 1);
            const auto up = std::max(std::llround(clock), down + 1);
            standardUnits += dah ? 3 : 1;
            (dah ? dahs : dits) += static_cast<double>(up - down);
            ++(dah ? dahCount : ditCount);
            if (firstDown < 0) firstDown = down;
            lastUp = up;
            keying.keyLog += "down " + std::to_string(down) + "\nup " + std::to_string(up) + "\n";
        }
    }
    if (firstDown >= 0 && lastUp > firstDown)
        keying.stopwatchWpm = 1.2 * standardUnits / (static_cast<double>(lastUp - firstDown) / 1000);
    if (ditCount > 0 && dahCount > 0) keying.dahRatio = (dahs / dahCount) / (dits / ditCount);
    return keying;
}

}  // namespace plor::test
