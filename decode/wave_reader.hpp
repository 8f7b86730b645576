// plor's own reader of WAV, which every build has: PCM of 8, 16, 24 and 32
// bits, IEEE float of 32 and 64 bits, plain or WAVE_FORMAT_EXTENSIBLE, any
// channels, read in blocks from a byte source. A data length of 0 or from
// NoLengthFrom up is what a writer on a pipe (arecord, sox) puts when it
// cannot go back to write the true one: such a stream is read to its end.
// A header that promises more than there is gives what is there and its
// shortfall.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/byte_source.hpp"
#include "decode/decode_input.hpp"
#include "decode/sample_source.hpp"

namespace plor::decode {

/// The least data length taken for "no length": sox writes 0x7FFFF000 on a
/// pipe, arecord 0x7FFFFFFF, others 0xFFFFFFFF.
inline constexpr std::uint32_t NoLengthFrom = 0x7FFFF000U;

/// A WAV read by plor's reader, or the problem that stops it: NotAudio
/// when the bytes are no WAV it reads (another coding, or no data chunk),
/// RateTooLow. The source reads `bytes`, which outlive it.
struct OpenedWave {
    InputProblem problem = InputProblem::NotAudio;
    std::unique_ptr<SampleSource> samples;
    /// The frames the header gives, no more than the bytes there hold,
    /// where both are known.
    std::optional<std::uint64_t> frames;
};
[[nodiscard]] OpenedWave openWave(ByteSource& bytes);

}  // namespace plor::decode
