// Makes a recording in memory and reads the WAV file back: its header
// fields, taken byte by byte as little-endian, and its samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/output_stream.hpp"
#include "record/morse_text.hpp"
#include "record/recording.hpp"
#include "support/report_capture.hpp"

namespace plor::test {

inline MorseText morseTextOf(std::string_view text) {
    MorseText morse;
    morse.add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return morse;
}

/// The bytes writeRecording writes for `text`; empty if it refused.
inline std::string recordToMemory(std::string_view text, const RecordSettings& settings) {
    CapturedText file;
    OutputStream out(file.file());
    MorseText morse = morseTextOf(text);
    bool written = writeRecording(morse, settings, out);
    std::string bytes = file.text();
    if (!written) bytes.clear();
    return bytes;
}

inline std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

/// The samples after the canonical 44-byte header.
inline std::vector<std::int16_t> samplesOf(std::string_view file) {
    std::vector<std::int16_t> samples;
    for (std::size_t at = 44; at + 1 < file.size(); at += 2)
        samples.push_back(static_cast<std::int16_t>(littleEndian(file, at, 2)));
    return samples;
}

}  // namespace plor::test
