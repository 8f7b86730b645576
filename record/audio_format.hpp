// The containers a recording can be written in, how the user names them
// (--format=NAME, or OUTPUT's extension), and which of them this build
// can write: WAV always, the encoded ones when their libraries were found.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plor {

enum class AudioFormat { Wav, Flac, Ogg, Opus, Mp3 };

/// Every format, in the order the user is shown them.
inline constexpr AudioFormat AudioFormats[] = {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg,
                                               AudioFormat::Opus, AudioFormat::Mp3};

/// The name --format takes: wav, flac, ogg, opus, mp3.
const char* formatName(AudioFormat format);

/// The name a person reads: WAV, FLAC, Ogg Vorbis, Opus, MP3.
const char* formatTitle(AudioFormat format);

/// Reads a --format value, in any case; empty for anything else.
std::optional<AudioFormat> parseAudioFormat(std::string_view name);

/// The format an OUTPUT's name asks for by its extension, in any case:
/// .wav .flac .ogg .oga .opus .mp3; any other name, and `-`, are WAV.
AudioFormat formatOfOutput(std::string_view name);

/// True when this build can write `format`.
bool formatBuilt(AudioFormat format);

/// One line for --version: the formats this build records, and those it
/// was built without, if any.
std::string describeBuiltFormats();

}  // namespace plor
