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
//
// The lossy formats are given a band's noisy or crowded mix with headroom:
// their decoders rebuild a wave that overshoots the samples' peaks (by up
// to a seventh with a loud second station), and a player would clip what
// passes full scale.
#pragma once

#include <string>
#include <string_view>

#include "record/audio_format.hpp"
#include "record/record_settings.hpp"
#include "record/sample_source.hpp"
#include "text/output_stream.hpp"

namespace plor::record {

struct AudioTags {
    std::string title;
    std::string comment;
};

/// The encoder named in every tagged file.
inline constexpr const char* EncoderTag = "plor";

/// The title of a recording of the text `name`: its file name without the
/// folders and its extension; "standard input" for `-`. It is valid UTF-8
/// whatever the name's bytes, as Vorbis comments and ID3 text must be:
/// each byte that begins no valid UTF-8 sequence becomes U+FFFD. (A name is
/// only bytes; reading them as Latin-1 would guess an encoding and change
/// names that are valid UTF-8 in part.)
std::string titleOfText(std::string_view name);

/// `bytes` with each byte that begins no valid UTF-8 sequence replaced by
/// U+FFFD (EF BF BD); valid sequences are kept as they are.
std::string validUtf8(std::string_view bytes);

/// The speeds and the tone, as `13 wpm, characters at 18 wpm, 750 Hz`.
std::string commentOfSettings(const RecordSettings& settings);

/// How a recording is encoded, settled before any output is opened.
struct Encoding {
    AudioFormat format = AudioFormat::Wav;
    int sampleRate = DefaultSampleRate;
    /// MP3: its constant bit rate; Opus: the bit rate its variable rate aims
    /// at; 0 for the others.
    int kilobits = 0;
    /// Ogg Vorbis: its quality in tenths of Vorbis's scale (-10 to 100).
    int vorbisQualityTenths = 0;
    /// The factor on every sample handed to the encoder: below 1 for a
    /// lossy format with noise or a second station, to leave its decoded
    /// peaks headroom.
    double gain = 1;
};

/// True when this build can write `format` and, for an encoded one, its
/// libraries could be loaded now: they are loaded at the first recording
/// that needs them, not when plor starts.
[[nodiscard]] bool encoderLoads(AudioFormat format);

/// The encoding of a recording in `format` (which must load) at `settings`:
/// the rate the user gave or the format's, the bit rate the user gave
/// (--bitrate) or the format's, as the format can hold it (MP3: the
/// nearest bit rate MPEG audio has at that rate, the higher of two as near;
/// Opus: the bit rate itself; Ogg Vorbis: the quality whose nominal bit
/// rate at that rate, by libvorbis, is nearest).
[[nodiscard]] Encoding chooseEncoding(AudioFormat format, const RecordSettings& settings);

/// What the status line says of a lossy encoding, as `MP3 at 16 kbit/s`
/// or `Ogg Vorbis at quality 1.0`; empty for WAV and FLAC.
std::string describeEncoding(const Encoding& encoding);

/// Writes the whole file of `samples` (at encoding.sampleRate) as
/// `encoding` says, to `out`, and flushes `out`. The format must be built.
/// False when a write failed, the encoder failed, or the samples do not fit
/// the container (WAV's 4 GiB), in which case nothing is written.
[[nodiscard]] bool writeAudioFile(const Encoding& encoding, SampleSource& samples, const AudioTags& tags,
                                  OutputStream& out);

}  // namespace plor::record
