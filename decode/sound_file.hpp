// Audio other than the WAV that plor reads itself, through libsndfile
// (loaded when a decoding first needs it): FLAC, Ogg Vorbis, Opus, MP3,
// AIFF, CAF and every other format and coding the library reads.
#pragma once

#include <memory>

#include "decode/byte_source.hpp"
#include "decode/decode_input.hpp"
#include "decode/sample_source.hpp"

namespace plor::decode {

/// The audio in `bytes` (which outlive the source), or the problem:
/// NotAudio when the library reads none there, NoAudioReader when it
/// cannot be loaded, AudioNotBuilt in a build without it.
struct OpenedSound {
    InputProblem problem = InputProblem::NotAudio;
    std::unique_ptr<SampleSource> samples;
};
[[nodiscard]] OpenedSound openSoundFile(ByteSource& bytes);

}  // namespace plor::decode
