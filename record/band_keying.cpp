// The keying stages: their frames, counted over the text before the first
// element, and their walks.
#include "record/band_keying.hpp"

#include <algorithm>

#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"

namespace plor::record {
namespace {

// Rounds to the nearest whole tick, halves away from zero, so that a
// deviation and its opposite round alike and the mean stays 0.
Ticks roundToTicks(double value) {
    return value >= 0 ? static_cast<Ticks>(value + 0.5) : -static_cast<Ticks>(0.5 - value);
}

// The standard units of `text` from its first key-down to its last key-up,
// as a stopwatch counts them against the time.
double standardUnitsOf(const SentText& text) {
    double units = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        units += morseCode(static_cast<unsigned char>(text.characters()[at])).units;
        switch (text.gapBefore(at)) {
            case Gap::None: break;
            case Gap::Joined: units += ElementGapUnits; break;
            case Gap::Character: units += CharacterGapUnits; break;
            case Gap::Word: units += WordGapUnits; break;
        }
    }
    return units;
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
    for (char character : text.characters()) elements += morseCode(static_cast<unsigned char>(character)).length;
    BandRandom ahead = random_;
    Ticks drift = 0;
    for (std::uint64_t n = 1; n < 2 * elements; ++n) drift += roundToTicks(sigmaTicks_ * ahead.gaussian());
    frame_.sendingEnd += drift;
    frame_.end += drift;
}

FistKey::FistKey(const KeySource& key, const SentText& text, const Fist& fist, int fromWpm, int toWpm,
                 std::uint32_t seed, Ticks unitTicks, Ticks stepTicks)
    : text_(text),
      unit_(static_cast<double>(unitTicks)),
      step_(static_cast<double>(stepTicks)),
      dah_(fist.dahHundredths / 100.0),
      weight_(fist.weightPercent / 100.0),
      jitter_(fist.jitterPercent / 100.0),
      character_(fist.characterGapHundredths / 100.0),
      word_(fist.wordGapHundredths / 100.0),
      last_(fist.lastPercent / 100.0),
      from_(fromWpm),
      to_(toWpm),
      frame_(key.frame()),
      walk_{BandRandom(seed, BandStream::Fist)} {
    const double target =
        standardUnitsOf(text) * SecondsPerUnitAtOneWpm / from_ * static_cast<double>(frame_.perSecond);
    fitSpan(target);
    // The frame: the whole walk taken ahead on a copy, its tail as long as
    // the timeline's at the speed the sending ends at.
    Walk ahead = walk_;
    KeyDown element;
    Ticks end = 0;
    while (step(ahead, element)) end = element.end;
    const double tail = static_cast<double>(frame_.end - frame_.sendingEnd) * std::max(1.0, from_ / to_);
    frame_.sendingEnd = end;
    frame_.end = end + roundToTicks(tail);
}

Ticks FistKey::span() const {
    Walk ahead = walk_;
    KeyDown element;
    Ticks first = -1, last = 0;
    while (step(ahead, element)) {
        if (first < 0) first = element.start;
        last = element.end;
    }
    return first < 0 ? 0 : last - first;
}

void FistKey::fitSpan(double target) {
    drifting_ = false;
    // The walk's span is nearly a straight line in the gaps' share: the rest
    // of the sending, and the gaps between characters and words.
    const auto at = [this](double gapScale) {
        gapScale_ = gapScale;
        return static_cast<double>(span());
    };
    const double whole = at(1);
    const double gaps = at(2) - whole;
    // The gaps shrink no shorter than the standard ones, or the fist's own
    // when those are shorter still.
    const double least = std::min(1.0, std::max(CharacterGapUnits / character_, WordGapUnits / word_));
    const double wanted = gaps > 0 ? 1 + (target - whole) / gaps : 0;
    gapScale_ = std::max(wanted, least);
    // The rest every length alike, and once more for what the ticks rounded.
    for (int round = 0; round < 2; ++round) {
        const double keyed = static_cast<double>(span());
        if (keyed > 0) scale_ *= target / keyed;
    }
    drifting_ = true;
}

Ticks FistKey::length(Walk& walk, double nominal, std::size_t character) const {
    const double share = text_.size() > 1 ? static_cast<double>(character) / static_cast<double>(text_.size() - 1) : 0;
    const double speed = drifting_ ? from_ + (to_ - from_) * share : from_;
    const double value = nominal * scale_ * (1 + jitter_ * walk.random.gaussian()) * (from_ / speed);
    return std::max(roundToTicks(value), std::max<Ticks>(1, roundToTicks(unit_ / 5)));
}

bool FistKey::step(Walk& walk, KeyDown& element) const {
    if (walk.character == text_.size()) return false;
    const MorseCode code = morseCode(static_cast<unsigned char>(text_.characters()[walk.character]));
    // The weight moves time from each gap to the mark before it.
    const double heavier = (2 * weight_ - 1) * unit_;
    if (walk.element == 0 && walk.character > 0) {
        double gap = 2 * (1 - weight_) * unit_;
        const Gap kind = text_.gapBefore(walk.character);
        if (kind == Gap::Character) gap = gapScale_ * character_ * step_ - heavier;
        if (kind == Gap::Word) gap = gapScale_ * word_ * step_ - heavier;
        walk.at += length(walk, gap, walk.character);
    }
    double mark = code.isDah(walk.element) ? (dah_ + 2 * weight_ - 1) * unit_ : 2 * weight_ * unit_;
    const bool lastOfCharacter = walk.element + 1 == code.length;
    if (lastOfCharacter) mark *= 1 + last_;
    element.start = walk.at;
    element.end = walk.at + length(walk, mark, walk.character);
    element.character = walk.character;
    walk.at = element.end;
    if (!lastOfCharacter) {
        walk.at += length(walk, 2 * (1 - weight_) * unit_, walk.character);
        ++walk.element;
    } else {
        walk.element = 0;
        ++walk.character;
    }
    return true;
}

bool FistKey::next(KeyDown& element) { return step(walk_, element); }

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

}  // namespace plor::record
