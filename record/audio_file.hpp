// A recording's container, whichever the format: WAV (wave_file.hpp), or
// encoded by the libraries the build found: FLAC (lossless: its samples are
// the WAV's), Ogg Vorbis, Opus and MP3, each tagged with the text's title,
// the speeds and tone, and plor as the encoder.
//
// The encoders are set for a mono tone keyed on and off. Every setting that
// could vary between runs is fixed (the Ogg serial numbers, no dates, no
// version of plor in the tags; the libraries' own vendor strings stay), so
// the same command writes the same bytes on every run. None of them needs
// its length first, and none seeks back: the output may be a pipe.
#pragma once

#include <string>
#include <string_view>

#include "record/audio_format.hpp"
#include "record/record_settings.hpp"
#include "record/sample_source.hpp"
#include "text/output_stream.hpp"

namespace plor {

struct AudioTags {
    std::string title;
    std::string comment;
};

/// The encoder named in every tagged file.
inline constexpr const char* EncoderTag = "plor";

/// The title of a recording of the text `name`: its file name without the
/// folders and its extension; "standard input" for `-`.
std::string titleOfText(std::string_view name);

/// The speeds and the tone, as `13 wpm, characters at 18 wpm, 750 Hz`.
std::string commentOfSettings(const RecordSettings& settings);

/// True when this build can write `format` and, for an encoded one, its
/// libraries could be loaded now: they are loaded at the first recording
/// that needs them, not when plor starts.
[[nodiscard]] bool encoderLoads(AudioFormat format);

/// Writes the whole file of `samples` in `format` (which must be built) to
/// `out` and flushes `out`. False when a write failed, the encoder failed,
/// or the samples do not fit the container (WAV's 4 GiB), in which case
/// nothing is written.
[[nodiscard]] bool writeAudioFile(AudioFormat format, SampleSource& samples, const AudioTags& tags,
                                  OutputStream& out);

}  // namespace plor
