// Makes a recording in memory and reads the WAV file back: its header
// fields, taken byte by byte as little-endian, and its samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/key_timeline.hpp"
#include "record/recording.hpp"
#include "record/tone_renderer.hpp"
#include "record/wave_file.hpp"
#include "support/captured_text.hpp"
#include "text/output_stream.hpp"
#include "text/sent_text.hpp"

namespace plor::test {

inline SentText sentTextOf(std::string_view text, std::size_t most = record::MaxRecordedCharacters) {
    SentText sent(most);
    static_cast<void>(sent.add(text));
    return sent;
}

/// The bytes of samples the recording of `text` takes with `settings`, as
/// its renderer counts them before the first sample.
inline std::uint64_t recordingDataBytes(const SentText& text, const record::RecordSettings& settings) {
    record::KeyTimeline timeline(text, settings.speed);
    record::ToneRenderer samples(timeline, record::KeyedTone(settings.toneHz, settings.sampleRate, settings.riseMs),
                                 settings.sampleRate);
    return record::waveDataBytes(samples.totalSamples());
}

/// The bytes writeRecording writes for `text`; empty if it refused.
inline std::string recordToMemory(std::string_view text, const record::RecordSettings& settings) {
    CapturedText file;
    OutputStream out(file.file());
    const SentText sent = sentTextOf(text);
    bool written = record::writeRecording(sent, settings, out);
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
