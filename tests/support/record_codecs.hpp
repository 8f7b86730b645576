// Reads back the encoded recordings, each by its own format's library:
// libFLAC's decoder, vorbisfile, opusfile and LAME's decoder, from bytes in
// memory. Each gives the samples (mono, 16-bit), their rate, and the tags.
// The build defines PLOR_TEST_FLAC and the others for the decoders it
// found; a test of a format without one is skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plor::test {

struct DecodedAudio {
    bool decoded = false;
    int sampleRate = 0;
    std::uint64_t declaredSamples = 0;  // as the stream's header says, where it does
    std::vector<std::int16_t> samples;
    std::map<std::string, std::string> tags;  // names in capitals
    std::string vendor;
};

DecodedAudio decodeFlac(std::string_view file);
DecodedAudio decodeVorbis(std::string_view file);
DecodedAudio decodeOpus(std::string_view file);
DecodedAudio decodeMp3(std::string_view file);

}  // namespace plor::test
