// The recording of an exam text, its three parts put together: the key
// timeline of the sent text (key_timeline.hpp), the keyed tone rendered from
// it (tone_renderer.hpp), and the container (audio_file.hpp: WAV, FLAC, Ogg
// Vorbis, Opus, MP3).
//
// Whether a recording can be made is known before any output is opened,
// and so is its sending time; the samples are made block by block as the
// container writes them, so memory does not grow with the length of the
// recording. The stream is opened, flushed to its file and closed by the
// caller.
#pragma once

#include <cstddef>

#include "record/audio_file.hpp"
#include "record/audio_format.hpp"
#include "record/record_settings.hpp"
#include "text/decimal.hpp"
#include "text/output_stream.hpp"
#include "text/sent_text.hpp"

namespace plor::record {

/// The most sent characters the record job keeps (its SentText's cap): a
/// text with more would pass what a WAV file can hold at any settings, which
/// recording.cpp checks at compile time.
inline constexpr std::size_t MaxRecordedCharacters = std::size_t{1} << 23;

/// The container of a recording: --format's, or the one OUTPUT's name asks
/// for (WAV without a name).
[[nodiscard]] AudioFormat chosenFormat(const RecordSettings& settings, const char* outputName);

/// The sample rate of a recording in `format`: the one the user gave, or the
/// format's own.
[[nodiscard]] int recordingRate(const RecordSettings& settings, AudioFormat format);

/// Whether a recording can be made, known before any output is opened.
enum class RecordCheck {
    Fits,
    PastWaveLimit,      // its data would pass the 4 GiB a WAV file can hold
    TooManyCharacters,  // more than MaxRecordedCharacters, in a format without a limit
};

[[nodiscard]] RecordCheck checkRecording(const SentText& text, const RecordSettings& settings,
                                         AudioFormat format = AudioFormat::Wav);

/// The true sending time in minutes: from the start of the first element to
/// the end of the last, without the silence at the ends.
[[nodiscard]] double sendingMinutes(const SentText& text, Speed speed);
/// The same with the band conditions of `settings`: word space and a hand
/// key change it.
[[nodiscard]] double sendingMinutes(const SentText& text, const RecordSettings& settings);

/// The same, exact in ticks, rounded to two decimals as the user is told it.
[[nodiscard]] DecimalText sendingMinutesText(const SentText& text, const RecordSettings& settings);

/// Writes the whole recording as `encoding` says (chooseEncoding; its
/// format must be built) to `out` and flushes `out` to its file. False when
/// a write or the encoder failed (the stream then tells failed() if a write
/// did), or when the recording does not pass checkRecording, in which case
/// nothing is written.
[[nodiscard]] bool writeRecording(const SentText& text, const RecordSettings& settings, const Encoding& encoding,
                                  const AudioTags& tags, OutputStream& out);

/// The same in `format`, encoded as chooseEncoding settles it.
[[nodiscard]] bool writeRecording(const SentText& text, const RecordSettings& settings, AudioFormat format,
                                  const AudioTags& tags, OutputStream& out);

/// The same as WAV, untagged.
[[nodiscard]] inline bool writeRecording(const SentText& text, const RecordSettings& settings, OutputStream& out) {
    return writeRecording(text, settings, AudioFormat::Wav, AudioTags{}, out);
}

}  // namespace plor::record
