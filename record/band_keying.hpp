// The band conditions that change the keying rather than the sound: extra
// space between words, and a hand key's uneven timing. Each is a stage
// between the key timeline and the renderer: a KeySource that reads another
// and hands on what it changed, its frame known before the first element,
// as a WAV header needs.
//
// The models:
// - Word space adds N units to every word gap, and nothing else: the
//   characters and the gaps between them keep their timing (Wordsworth
//   spacing, the counterpart of Farnsworth's).
// - A hand key lengthens or shortens each element and each gap between two
//   elements by its own random share of a unit, drawn from the bounded
//   Gaussian of band_random.hpp with the asked standard deviation and
//   rounded to a tick. The mean length of each is kept; the first element
//   starts where it would, and the rest drift as a sender's speed wanders.
//   The bound keeps every element and gap longer than a fifth of a unit
//   (MaxJitterPercent); up to 11 % no element or gap can pass halfway to
//   another kind, so the text reads as sent.
#pragma once

#include <cstdint>

#include "record/band_random.hpp"
#include "record/key_timeline.hpp"
#include "text/sent_text.hpp"

namespace plor {

class WordSpace final : public KeySource {
public:
    /// Reads `key`, the timeline of `text` with units of `unitTicks`; both
    /// must outlive the stage.
    WordSpace(KeySource& key, const SentText& text, int extraUnits, Ticks unitTicks);

    KeyFrame frame() const override { return frame_; }
    [[nodiscard]] bool next(KeyDown& element) override;

private:
    KeySource& key_;
    const SentText& text_;
    Ticks extra_;
    KeyFrame frame_;
    Ticks shift_ = 0;           // the word space added before the present character
    std::size_t character_ = 0;  // the present character
};

class HandKey final : public KeySource {
public:
    /// Reads `key`, the timeline of `text` with units of `unitTicks`; both
    /// must outlive the stage. `percent` is the standard deviation.
    HandKey(KeySource& key, const SentText& text, int percent, std::uint32_t seed, Ticks unitTicks);

    KeyFrame frame() const override { return frame_; }
    [[nodiscard]] bool next(KeyDown& element) override;

private:
    /// The next length's deviation in ticks.
    Ticks deviation();

    KeySource& key_;
    BandRandom random_;
    double sigmaTicks_;
    KeyFrame frame_;
    bool started_ = false;
    KeyDown lastIn_;   // the last element read, as the key had it
    KeyDown lastOut_;  // and as it was handed on
};

}  // namespace plor
