// Writes a hand fist's key log of a text, by the rules of
// tests/support/hand_fist.hpp (apart from the recorder's), for the
// benchmarks and for a look by hand:
//   plor_fist_keylog SEED < TEXT > KEYLOG
// and tells on standard error what it keyed: the fist, the stopwatch speed
// and the dah ratio, measured on the log.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "support/hand_fist.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plor_fist_keylog SEED < TEXT > KEYLOG\n");
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const plor::test::HandKeying keying = plor::test::keyByHand(text, plor::test::handFistOf(seed), seed);
    std::fwrite(keying.keyLog.data(), 1, keying.keyLog.size(), stdout);
    std::fprintf(
        stderr, "unit %.2f wpm, dah %.2f, gaps %.2f / %.2f units, jitter %.0f %%: stopwatch %.3f wpm, dah ratio %.3f\n",
        keying.fist.wpm, keying.fist.dahDits, keying.fist.characterGapUnits, keying.fist.wordGapUnits,
        100 * keying.fist.jitter, keying.stopwatchWpm, keying.dahRatio);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
