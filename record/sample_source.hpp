// Samples in blocks: what the renderer makes, what a channel effect reads
// and makes again, and what a container writes.
//
// A source says its sample rate and how many samples it will give before
// the first block, since a container such as WAV writes its length first;
// then it fills the blocks it is handed, in order, until that many are given.
// An effect (noise, fading, a second station) is a SampleSource that reads
// another and changes each block; the renderer and the containers do not
// change for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plor::record {

/// A sample: 16-bit signed PCM, in the host's byte order.
using Sample = std::int16_t;

class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual int sampleRate() const = 0;
    /// Every sample the source gives, counted before the first block.
    virtual std::uint64_t totalSamples() const = 0;
    /// Fills `block` with up to `capacity` of the next samples and returns
    /// how many; fewer than `capacity` only at the end, 0 after it.
    [[nodiscard]] virtual std::size_t read(Sample* block, std::size_t capacity) = 0;
};

}  // namespace plor::record
