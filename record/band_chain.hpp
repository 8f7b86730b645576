// The recording's parts with the band conditions between them: the key
// timeline, then the keying stages asked for (word space, then a hand key),
// the renderer, then the band's sound if any is asked for. Without
// conditions it is the timeline and the renderer alone, and the recording is
// the clean one, byte for byte.
#pragma once

#include <optional>

#include "record/band_keying.hpp"
#include "record/band_sound.hpp"
#include "record/key_timeline.hpp"
#include "record/record_settings.hpp"
#include "record/tone_renderer.hpp"
#include "text/decimal.hpp"
#include "text/sent_text.hpp"

namespace plor::record {

/// The keying of a text with its conditions: the timeline and the stages
/// that change it.
class BandKeying {
public:
    /// `text` must outlive the keying; `settings` hold valid values.
    BandKeying(const SentText& text, const RecordSettings& settings);
    BandKeying(const BandKeying&) = delete;
    BandKeying& operator=(const BandKeying&) = delete;

    /// The elements as keyed, read once.
    KeySource& key() { return *key_; }

    /// The sending time in minutes as keyed, word space and hand key included.
    double sendingMinutes() const;
    /// The same, exactly, rounded to two decimals as the user is told it.
    DecimalText sendingMinutesText() const;

private:
    KeyTimeline timeline_;
    std::optional<FistKey> fist_;
    std::optional<WordSpace> wordSpace_;
    std::optional<HandKey> handKey_;
    KeySource* key_;  // the last of them
};

class BandChain {
public:
    /// `text` must outlive the chain; `settings` hold valid values, and the
    /// samples are made at `sampleRate` (which the container may choose).
    BandChain(const SentText& text, const RecordSettings& settings, int sampleRate);
    BandChain(const BandChain&) = delete;
    BandChain& operator=(const BandChain&) = delete;

    /// The samples of the recording, read once.
    SampleSource& samples() { return sound_ ? static_cast<SampleSource&>(*sound_) : renderer_; }

private:
    BandKeying keying_;
    ToneRenderer renderer_;
    std::optional<BandSoundSource> sound_;
};

}  // namespace plor::record
