// The heard length: the units of each character and the steps of each gap,
// as the recording keys them.
#include "compose/heard_length.hpp"

#include "text/morse_code.hpp"

namespace plor::compose {

HeardLength heardLength(const SentText& sent, int wpm) {
    const int character = recordedCharacterWpm(wpm);
    const std::uint64_t unit = unitTicks(wpm);
    const std::uint64_t step = stepTicks(wpm, character);
    std::uint64_t units = 0;
    std::uint64_t steps = 0;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        units += morseCode(static_cast<unsigned char>(sent.characters()[at])).units;
        switch (sent.gapBefore(at)) {
            case Gap::None: break;
            case Gap::Character: steps += CharacterGapUnits; break;
            case Gap::Word: steps += WordGapUnits; break;
            case Gap::Joined: units += ElementGapUnits; break;  // a prosign's letters are one character
        }
    }
    return {units * unit + steps * step, ticksPerMinute(wpm, character)};
}

DecimalText heardMinutes(const HeardLength& length) { return formatHundredths(length.ticks, length.ticksPerMinute); }

}  // namespace plor::compose
