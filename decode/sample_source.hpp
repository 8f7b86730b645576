// Where the decoder's samples come from: a recording read block by block,
// a file or a live pipe, never held whole. The reader of a format (WAV by
// plor's own reader, the others through libsndfile) stands behind this
// interface; the decoder's stages see only mono blocks at one rate, so the
// memory a decoding takes does not grow with the length of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plor::decode {

/// How an input ended, when it ended before what its header promised.
struct Shortfall {
    /// The samples (a channel's) the header promised; nothing when the
    /// format gives no length (a WAV stream written to a pipe).
    std::optional<std::uint64_t> promised;
    std::uint64_t read = 0;
};

class SampleSource {
public:
    virtual ~SampleSource() = default;

    /// The samples a second; fixed for the whole input.
    virtual int sampleRate() const = 0;

    /// Reads up to `most` mono samples into `out` and returns how many; 0
    /// only at the end of the input. A short read is not the end: a live
    /// pipe hands over what it has.
    [[nodiscard]] virtual std::size_t read(std::int16_t* out, std::size_t most) = 0;

    /// After the end: whether the input ended before its header said it
    /// would, and by how much.
    virtual std::optional<Shortfall> shortfall() const { return std::nullopt; }

    /// After the end: whether it came from a failed read (an I/O error),
    /// not from the input's end.
    virtual bool readFailed() const { return false; }
};

}  // namespace plor::decode
