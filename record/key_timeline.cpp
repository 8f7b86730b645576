// The key timeline: the frame counted once over the text, then the walk
// that hands out its elements one by one.
#include "record/key_timeline.hpp"

#include <algorithm>

#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"

namespace plor::record {
namespace {

constexpr Ticks CharacterGapSteps = CharacterGapUnits;
constexpr Ticks WordGapSteps = WordGapUnits;

// A second is TicksPerWpmSquared C S ticks (190 C S): ten ticks for each
// unit of the word's spacing, so that the unit, 60 / (UnitsPerWord C)
// seconds, is UnitTicks S ticks (228 S) and the Farnsworth step, the
// word's spacing seconds over its WordSpacingUnits, is StepTicksOfC C -
// StepTicksOfS S ticks (600 C - 372 S): each a whole count of ticks.
constexpr Ticks TicksPerWpmSquared = 10 * WordSpacingUnits;
constexpr Ticks UnitTicks = TicksPerWpmSquared * 60 / UnitsPerWord;
constexpr Ticks StepTicksOfC = 10 * 60;
constexpr Ticks StepTicksOfS = 10 * 60 * WordCharacterUnits / UnitsPerWord;
static_assert(TicksPerWpmSquared * 60 % UnitsPerWord == 0 && 10 * 60 * WordCharacterUnits % UnitsPerWord == 0,
              "the unit and the step must be whole counts of ticks");
static_assert(UnitTicks == 228 && StepTicksOfC == 600 && StepTicksOfS == 372);

}  // namespace

KeyTimeline::KeyTimeline(const SentText& text, Speed speed)
    : text_(text),
      unit_(UnitTicks * Ticks{speed.overall}),
      step_(StepTicksOfC * Ticks{speed.character} - StepTicksOfS * Ticks{speed.overall}) {
    frame_.perSecond = TicksPerWpmSquared * Ticks{speed.character} * speed.overall;
    const Ticks halfSecond = frame_.perSecond / 2;
    frame_.leadIn = halfSecond;
    Ticks end = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        end += gapTicks(text.gapBefore(at)) +
               Ticks{morseCode(static_cast<unsigned char>(text.characters()[at])).units} * unit_;
    frame_.sendingEnd = end;
    // Players and decoders end a character only when a gap follows it: after
    // the last element comes at least a word gap, and at least half a second.
    // A text with nothing to send is one second of silence.
    Ticks tail = text.size() > 0 ? std::max(halfSecond, WordGapSteps * step_) : halfSecond;
    frame_.end = end + tail;
}

Ticks KeyTimeline::gapTicks(Gap gap) const {
    switch (gap) {
        case Gap::None: return 0;
        case Gap::Character: return CharacterGapSteps * step_;
        case Gap::Word: return WordGapSteps * step_;
        case Gap::Joined: return ElementGapUnits * unit_;  // a prosign: the gap between elements
    }
    return 0;
}

bool KeyTimeline::next(KeyDown& element) {
    if (character_ == text_.size()) return false;
    const MorseCode code = morseCode(static_cast<unsigned char>(text_.characters()[character_]));
    const Ticks length = (code.isDah(element_) ? DahUnits : DitUnits) * unit_;
    element = KeyDown{at_, at_ + length, character_};
    at_ += length;
    if (++element_ < code.length) {
        at_ += ElementGapUnits * unit_;  // the gap inside the character
        return true;
    }
    element_ = 0;
    if (++character_ < text_.size()) at_ += gapTicks(text_.gapBefore(character_));
    return true;
}

double KeyTimeline::sendingMinutes() const {
    return static_cast<double>(frame_.sendingEnd) / static_cast<double>(frame_.perSecond) / 60;
}

}  // namespace plor::record
