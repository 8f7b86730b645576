// The keying stages: their frames, counted over the text before the first
// element, and their walks.
#include "record/band_keying.hpp"

#include "text/morse_code.hpp"

namespace plor {
namespace {

// Rounds to the nearest whole tick, halves away from zero, so that a
// deviation and its opposite round alike and the mean stays 0.
Ticks roundToTicks(double value) {
    return value >= 0 ? static_cast<Ticks>(value + 0.5) : -static_cast<Ticks>(0.5 - value);
}

}  // namespace

WordSpace::WordSpace(KeySource& key, const SentText& text, int extraUnits, Ticks unitTicks)
    : key_(key), text_(text), extra_(extraUnits * unitTicks), frame_(key.frame()) {
    Ticks added = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text.gapBefore(at) == Gap::Word) added += extra_;
    frame_.sendingEnd += added;
    frame_.end += added;
}

bool WordSpace::next(KeyDown& element) {
    if (!key_.next(element)) return false;
    for (; character_ < element.character; ++character_)
        if (text_.gapBefore(character_ + 1) == Gap::Word) shift_ += extra_;
    element.start += shift_;
    element.end += shift_;
    return true;
}

HandKey::HandKey(KeySource& key, const SentText& text, int percent, std::uint32_t seed, Ticks unitTicks)
    : key_(key),
      random_(seed, BandStream::Jitter),
      sigmaTicks_(static_cast<double>(unitTicks) * percent / 100.0),
      frame_(key.frame()) {
    // The drift at the end is the sum of every deviation the walk will draw:
    // one for each element and one for each gap between two.
    std::uint64_t elements = 0;
    for (char character : text.characters())
        elements += morseCode(static_cast<unsigned char>(character)).length;
    BandRandom ahead = random_;
    Ticks drift = 0;
    for (std::uint64_t n = 1; n < 2 * elements; ++n)
        drift += roundToTicks(sigmaTicks_ * ahead.gaussian());
    frame_.sendingEnd += drift;
    frame_.end += drift;
}

Ticks HandKey::deviation() { return roundToTicks(sigmaTicks_ * random_.gaussian()); }

bool HandKey::next(KeyDown& element) {
    KeyDown in;
    if (!key_.next(in)) return false;
    element = in;
    if (started_) element.start = lastOut_.end + (in.start - lastIn_.end) + deviation();
    element.end = element.start + (in.end - in.start) + deviation();
    started_ = true;
    lastIn_ = in;
    lastOut_ = element;
    return true;
}

}  // namespace plor
