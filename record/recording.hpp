// The recording of an exam text: its size and sending time, known before
// anything is written, and the WAV file itself.
//
// The file is a canonical RIFF/WAVE file of 16-bit signed mono PCM,
// little-endian whatever the host: the 44-byte header with the exact data
// size, then the samples. Half a second of silence comes before the first
// element and after the last. The samples are produced element by element
// and handed to the stream as they are made, so memory does not grow with the
// length of the recording. The stream is opened, flushed to its file and
// closed by the caller.
#pragma once

#include <cstdint>

#include "text/output_stream.hpp"
#include "record/morse_text.hpp"
#include "record/record_settings.hpp"

namespace plor {

inline constexpr std::uint64_t WaveHeaderBytes = 44;

/// The most data a WAV file can hold: its RIFF chunk's 32-bit size counts
/// the data and the 36 bytes of the header after that field.
inline constexpr std::uint64_t MaxWaveDataBytes = 0xFFFFFFFFU - 36;

/// The bytes of samples the recording of `text` takes with `settings`, the
/// silence at both ends included (the file is WaveHeaderBytes more).
std::uint64_t waveDataBytes(const MorseText& text, const RecordSettings& settings);

/// True when the recording fits in a WAV file; a recording that does not is
/// refused before any output is opened.
bool fitsWaveFile(const MorseText& text, const RecordSettings& settings);

/// The true sending time in minutes: from the start of the first element to
/// the end of the last, without the silence at the ends.
double sendingMinutes(const MorseText& text, Speed speed);

/// Writes the whole WAV file to `out` and flushes `out` to its file. Returns
/// false when a write failed (the stream then tells failed()), or when the
/// recording does not fit, in which case nothing is written.
[[nodiscard]] bool writeRecording(const MorseText& text, const RecordSettings& settings, OutputStream& out);

}  // namespace plor
