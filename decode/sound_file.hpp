// Audio read through libsndfile, loaded when a decoding first needs it:
// WAV, FLAC, Ogg Vorbis, Opus and MP3 in one library.
#pragma once

#include <vector>

#include "decode/decode_input.hpp"

namespace plor::decode {

/// Reads the audio in `bytes`, its channels mixed to one; NotAudio when the
/// library reads none there, NoAudioReader when it cannot be loaded.
[[nodiscard]] DecodeInput readSoundFile(Bytes bytes);

}  // namespace plor::decode
