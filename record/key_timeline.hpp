// The key timeline: when the key goes down and up, in exact ticks, for a
// sent text at its speeds. It is the first of the recording's three parts
// (timeline, renderer to samples, container) and knows nothing of samples.
//
// The unit is u = 1.2 / C seconds; a dit lasts u, a dah 3u, the gap inside
// a character u. Between characters and words the gaps are 3 and 7 steps of
// ta / 19, where ta = (60 C - 37.2 S) / (C S) is the ARRL's stretch of the
// gaps for an overall speed S below the character speed C; at C = S a step
// is exactly u, which gives the standard 3u and 7u. With 190 C S ticks a
// second, u is 228 S ticks and a step 600 C - 372 S, and half a second is
// 95 C S: every point of the recording is an exact count of ticks, so a
// renderer rounds each boundary from that count alone and rounding never
// accumulates, however long the text.
//
// The letters of a prosign (SentText's Gap::Joined) are keyed as one
// character: between them only the gap between elements, u.
//
// The timeline is a KeySource, the interface a renderer reads: the frame
// (ticks a second, the silence before the first element, the end of the
// sending and of the recording), known before the first element, then the
// elements in order. A stage that changes the keying (a hand key's uneven
// timing, longer word gaps) is a KeySource that reads another one and hands
// on what it changed; the renderer does not change for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "record/record_settings.hpp"
#include "text/sent_text.hpp"

namespace plor::record {

/// A time of the recording in ticks. Tick 0 is the start of the first
/// element; the lead-in silence lies before it.
using Ticks = std::int64_t;

/// One element: the key is down from `start` to `end`.
struct KeyDown {
    Ticks start = 0;
    Ticks end = 0;
    /// The sent character it belongs to, as an index into the SentText; the
    /// letters of a prosign keep their own indexes.
    std::size_t character = 0;
};

/// The time axis of a recording, known before any element is read.
struct KeyFrame {
    Ticks perSecond = 1;
    /// Silence before tick 0.
    Ticks leadIn = 0;
    /// The end of the last element: the sending time the user is told.
    Ticks sendingEnd = 0;
    /// The end of the recording, the silence after the last element included.
    Ticks end = 0;
};

/// What a renderer reads: a frame, then elements in order of time, each
/// starting at or after the end of the one before and ending by frame().end.
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual KeyFrame frame() const = 0;
    /// The next element into `element`; false once there are no more.
    [[nodiscard]] virtual bool next(KeyDown& element) = 0;
};

/// The keying of a sent text, straight from its characters and gaps.
/// The text must outlive the timeline; the elements are read once.
class KeyTimeline final : public KeySource {
public:
    /// `speed` must hold valid speeds (MinWpm <= overall <= character <= MaxWpm).
    KeyTimeline(const SentText& text, Speed speed);

    KeyFrame frame() const override { return frame_; }
    [[nodiscard]] bool next(KeyDown& element) override;

    /// The true sending time in minutes: from the start of the first element
    /// to the end of the last, without the silence at the ends.
    double sendingMinutes() const;

    /// Ticks of a unit (a dot) and of a gap step (a third of the gap between
    /// characters).
    Ticks unitTicks() const { return unit_; }
    Ticks stepTicks() const { return step_; }

private:
    /// Ticks of the gap keyed before a character.
    Ticks gapTicks(Gap gap) const;

    const SentText& text_;
    Ticks unit_;
    Ticks step_;
    KeyFrame frame_;
    // The walk: the element `element_` of the character `character_`, which
    // starts at `at_`.
    std::size_t character_ = 0;
    int element_ = 0;
    Ticks at_ = 0;
};

}  // namespace plor::record
