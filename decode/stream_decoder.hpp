// The decoder as a stream: the samples read from a SampleSource in windows
// of a couple of minutes, each window's key decided by the key detector,
// and the key timeline of each window kept up to a cut in one of its long
// gaps, where the next window begins. The memory the samples and the
// detector's arrays take is then a window's, whatever the input's length;
// only the key timeline (a few spans a second) grows with it.
//
// What is carried from window to window: where the tone is (the next
// window looks for it within 50 Hz of the last one found), and the time
// the window starts at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "decode/key_detector.hpp"
#include "decode/sample_source.hpp"

namespace plor::decode {

/// The samples of an Audio held in memory, read as a stream: the source
/// the decoder reads until every input is read block by block.
class AudioSource : public SampleSource {
public:
    explicit AudioSource(const Audio& audio) : audio_(audio) {}

    int sampleRate() const override { return audio_.sampleRate; }
    std::size_t read(std::int16_t* out, std::size_t most) override;

private:
    const Audio& audio_;
    std::size_t at_ = 0;
};

/// The seconds of a window kept before the cut is looked for, and the
/// seconds read past them, so that the window's key is decided with what
/// follows the cut in view.
inline constexpr double WindowSeconds = 180;
inline constexpr double LookaheadSeconds = 10;

/// The key timeline of `source`, read to its end in windows; `toneHz`, when
/// given, is where the pitch is looked for (within 50 Hz).
[[nodiscard]] DetectedKey detectKeyInStream(SampleSource& source, std::optional<int> toneHz);

/// The whole decoding of `source`, read to its end in windows: its key
/// timeline read into characters.
[[nodiscard]] Decoding decodeStream(SampleSource& source, std::optional<int> toneHz);

}  // namespace plor::decode
