// The writers of the encoded formats, each in a file of its own that is
// built only with its library; audio_file.cpp picks one. What each promises
// is writeAudioFile's (audio_file.hpp).
#pragma once

#include <cstddef>

#include "record/audio_file.hpp"
#include "text/shared_library.hpp"

namespace plor {

/// True when the format's libraries could be loaded and hold every
/// function the writer calls; each is tried once, at the first call.
[[nodiscard]] bool flacLoads();
[[nodiscard]] bool vorbisLoads();
[[nodiscard]] bool opusLoads();
[[nodiscard]] bool mp3Loads();

[[nodiscard]] bool writeFlacFile(SampleSource& samples, const AudioTags& tags, OutputStream& out);
[[nodiscard]] bool writeVorbisFile(SampleSource& samples, const AudioTags& tags, OutputStream& out);
[[nodiscard]] bool writeOpusFile(SampleSource& samples, const AudioTags& tags, OutputStream& out);
[[nodiscard]] bool writeMp3File(SampleSource& samples, const AudioTags& tags, OutputStream& out);

/// Samples read at a time by the encoders: a fifth of a second or less.
inline constexpr std::size_t EncoderBlockSamples = 4096;

}  // namespace plor
