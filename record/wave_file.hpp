// The WAV container, the last of the recording's three parts: a canonical
// RIFF/WAVE file of 16-bit signed mono PCM, little-endian whatever the host:
// the 44-byte header with the exact data size, then the samples as the
// source gives them.
//
// The header comes first and holds the length, so of all the containers
// only WAV needs the length before the samples, and only WAV has a limit:
// its 32-bit sizes. The caller checks fitsWaveFile before it opens the
// output; the writer checks again and writes nothing past the limit.
#pragma once

#include <cstdint>

#include "record/sample_source.hpp"
#include "text/output_stream.hpp"

namespace plor::record {

inline constexpr std::uint64_t WaveHeaderBytes = 44;
inline constexpr std::uint64_t WaveBytesPerSample = 2;

/// The most data a WAV file can hold: its RIFF chunk's 32-bit size counts
/// the data and the 36 bytes of the header after that field.
inline constexpr std::uint64_t MaxWaveDataBytes = 0xFFFFFFFFU - 36;

/// The bytes of data `samples` samples take (the file is WaveHeaderBytes
/// more), saturating instead of overflowing.
constexpr std::uint64_t waveDataBytes(std::uint64_t samples) {
    return samples > UINT64_MAX / WaveBytesPerSample ? UINT64_MAX : samples * WaveBytesPerSample;
}

[[nodiscard]] constexpr bool fitsWaveFile(std::uint64_t samples) { return waveDataBytes(samples) <= MaxWaveDataBytes; }

/// Writes the whole WAV file of `samples` to `out` and flushes `out` to its
/// file. False when a write failed (`out` then tells failed()), when the
/// source gave fewer samples than it promised, or when they do not fit, in
/// which case nothing is written.
[[nodiscard]] bool writeWaveFile(SampleSource& samples, OutputStream& out);

}  // namespace plor::record
