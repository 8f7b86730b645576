// The containers a recording can be written in, how the user names them
// (--format=NAME, or OUTPUT's extension), what each holds (its sample
// rates, whether it takes a bit rate) and which of them this build can
// write: WAV always, the encoded ones when their libraries were found. All
// of it is read from one table of formats (audio_format.cpp), a row a
// format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plor::record {

enum class AudioFormat { Wav, Flac, Ogg, Opus, Mp3 };

/// Every format, in the order the user is shown them.
inline constexpr AudioFormat AudioFormats[] = {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg, AudioFormat::Opus,
                                               AudioFormat::Mp3};

/// The name --format takes first: wav, flac, ogg, opus, mp3.
const char* formatName(AudioFormat format);

/// The name a person reads: WAV, FLAC, Ogg Vorbis, Opus, MP3.
const char* formatTitle(AudioFormat format);

/// Reads a --format value, in any case: a format's name or any of its
/// extensions (oga is Ogg Vorbis, as .oga is); empty for anything else.
std::optional<AudioFormat> parseAudioFormat(std::string_view name);

/// The format an OUTPUT's name asks for by its extension, in any case:
/// .wav .flac .ogg .oga .opus .mp3; any other name, and `-`, are WAV.
AudioFormat formatOfOutput(std::string_view name);

/// True when this build can write `format`.
bool formatBuilt(AudioFormat format);

/// True for the formats that lose detail to save space, which take a bit
/// rate (--bitrate) and are given headroom: Ogg Vorbis, Opus and MP3.
bool formatIsLossy(AudioFormat format);

/// The sample rate a recording in `format` is made at when the user gives
/// none.
int defaultSampleRate(AudioFormat format);

/// True when `format` can hold a recording at `rate` Hz as it is. MP3 holds
/// only the nine rates of MPEG audio; the others hold any rate plor makes.
bool formatHoldsRate(AudioFormat format, int rate);

/// The rates `format` holds, as a message lists them ("8000, 11025, ... or
/// 48000"); empty for a format that holds any.
std::string ratesOfFormat(AudioFormat format);

/// The defaults --bitrate stands for, as the help states them, from the
/// table: "24 for MP3, 16 for Opus, Ogg Vorbis quality 10".
std::string describeDefaultBitrates();
/// The defaults --rate stands for: "22050, MP3 11025".
std::string describeDefaultRates();

/// One line for --version: the formats this build records, and those it
/// was built without, if any.
std::string describeBuiltFormats();

}  // namespace plor::record
