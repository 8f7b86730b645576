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
// - A fist (band_conditions.hpp's Fist) keys the text again from its
//   characters: its dah ratio, weight, gaps and lengthened last element,
//   each length then off by its own random share of itself (the jitter a
//   percent of each length, not of a unit), and a drift that moves the
//   speed from the overall one at the first character to --drift's at the
//   last, in a straight line over the characters, every length of a
//   character and of the gap before it scaled alike. Each length is rounded
//   to a tick and kept above a fifth of a unit. A fist's own timing (long
//   dahs and gaps, a lengthened last element) would move the sending off
//   the speed asked, so the gaps between characters and words are stretched
//   or shrunk, down to the standard gaps, and past that every length alike,
//   until a stopwatch gives the walk the overall speed: the standard units
//   of the text (fifty a word) from its first key-down to its last key-up,
//   over the time that takes. The drift then moves the speed from there.
#pragma once

#include <cstdint>

#include "record/band_random.hpp"
#include "record/key_timeline.hpp"
#include "text/sent_text.hpp"

namespace plor::record {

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
    Ticks shift_ = 0;            // the word space added before the present character
    std::size_t character_ = 0;  // the present character
};

class FistKey final : public KeySource {
public:
    /// Keys `text` anew in the frame of `key` (whose elements it does not
    /// read) with units of `unitTicks` and gap steps of `stepTicks`; `fist`
    /// the timing, `fromWpm` and `toWpm` the drift (equal for none).
    FistKey(const KeySource& key, const SentText& text, const Fist& fist, int fromWpm, int toWpm, std::uint32_t seed,
            Ticks unitTicks, Ticks stepTicks);

    KeyFrame frame() const override { return frame_; }
    [[nodiscard]] bool next(KeyDown& element) override;

private:
    /// Where the walk stands, and its generator: copied to walk ahead.
    struct Walk {
        BandRandom random;
        std::size_t character = 0;
        int element = 0;
        Ticks at = 0;
    };
    /// The next element of `walk`, false at the text's end.
    bool step(Walk& walk, KeyDown& element) const;
    /// A length of `nominal` ticks at the speed of `character`, with jitter.
    Ticks length(Walk& walk, double nominal, std::size_t character) const;
    /// The ticks from the first key-down of a whole walk to its last key-up.
    Ticks span() const;
    /// Sets the scales so that a walk without drift lasts `target` ticks.
    void fitSpan(double target);

    const SentText& text_;
    double unit_;
    double step_;
    double dah_;
    double weight_;
    double jitter_;
    double character_;
    double word_;
    double last_;
    double from_;
    double to_;
    /// What fitSpan chose: the share the gaps between characters and words
    /// are keyed at, and the share every length is; the drift is left out
    /// while they are fitted.
    double gapScale_ = 1;
    double scale_ = 1;
    bool drifting_ = true;
    KeyFrame frame_;
    Walk walk_;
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

}  // namespace plor::record
