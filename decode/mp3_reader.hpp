// MPEG audio (MP3) read through libmpg123 itself, loaded when first needed,
// with its printouts off: libsndfile reads MP3 through the same library but
// leaves it free to write its own notes ("Illegal Audio-MPEG-Header",
// "Trying to resync") on plor's standard error, and gives no way to quiet
// it. A build without libmpg123, or a system where it cannot be loaded,
// leaves MP3 to libsndfile.
#pragma once

#include <memory>

#include "decode/byte_source.hpp"
#include "decode/decode_input.hpp"
#include "decode/sample_source.hpp"

namespace plor::decode {

struct OpenedMp3 {
    /// None, NotAudio (the library found no stream), or NoAudioReader when
    /// the library is not there: libsndfile is then asked.
    InputProblem problem = InputProblem::NoAudioReader;
    std::unique_ptr<SampleSource> samples;
};
[[nodiscard]] OpenedMp3 openMp3(ByteSource& bytes);

}  // namespace plor::decode
