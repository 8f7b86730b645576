// The FLAC writer, by libFLAC's stream encoder: lossless, so the samples
// decoded are the WAV's exactly. Compression level 5, libFLAC's default and
// well suited to a tone: a test at 13/18 takes about a seventh of its WAV. The output may be a pipe, so the encoder is given no seek: the
// STREAMINFO block gets the exact count of samples beforehand, and its MD5
// signature stays unset, as FLAC allows.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

// libFLAC's functions, found in the library when FLAC is first asked for.
struct FlacApi {
    decltype(&::FLAC__stream_encoder_new) FLAC__stream_encoder_new = nullptr;
    decltype(&::FLAC__stream_encoder_delete) FLAC__stream_encoder_delete = nullptr;
    decltype(&::FLAC__stream_encoder_set_channels) FLAC__stream_encoder_set_channels = nullptr;
    decltype(&::FLAC__stream_encoder_set_bits_per_sample) FLAC__stream_encoder_set_bits_per_sample = nullptr;
    decltype(&::FLAC__stream_encoder_set_sample_rate) FLAC__stream_encoder_set_sample_rate = nullptr;
    decltype(&::FLAC__stream_encoder_set_streamable_subset) FLAC__stream_encoder_set_streamable_subset = nullptr;
    decltype(&::FLAC__stream_encoder_set_compression_level) FLAC__stream_encoder_set_compression_level = nullptr;
    decltype(&::FLAC__stream_encoder_set_total_samples_estimate) FLAC__stream_encoder_set_total_samples_estimate = nullptr;
    decltype(&::FLAC__stream_encoder_set_metadata) FLAC__stream_encoder_set_metadata = nullptr;
    decltype(&::FLAC__stream_encoder_init_stream) FLAC__stream_encoder_init_stream = nullptr;
    decltype(&::FLAC__stream_encoder_process_interleaved) FLAC__stream_encoder_process_interleaved = nullptr;
    decltype(&::FLAC__stream_encoder_finish) FLAC__stream_encoder_finish = nullptr;
    decltype(&::FLAC__metadata_object_new) FLAC__metadata_object_new = nullptr;
    decltype(&::FLAC__metadata_object_delete) FLAC__metadata_object_delete = nullptr;
    decltype(&::FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair) FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair = nullptr;
    decltype(&::FLAC__metadata_object_vorbiscomment_append_comment) FLAC__metadata_object_vorbiscomment_append_comment = nullptr;
};

#define PLOR_BIND(library, name) library.bind(functions.name, #name)

const FlacApi* flacApi() {
    static const FlacApi* const loaded = []() -> const FlacApi* {
        static FlacApi functions;
        static const SharedLibrary library(PLOR_FLAC_SONAME);
        const bool bound = library.loaded() &&
                           PLOR_BIND(library, FLAC__stream_encoder_new) &&
                           PLOR_BIND(library, FLAC__stream_encoder_delete) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_channels) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_bits_per_sample) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_sample_rate) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_streamable_subset) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_compression_level) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_total_samples_estimate) &&
                           PLOR_BIND(library, FLAC__stream_encoder_set_metadata) &&
                           PLOR_BIND(library, FLAC__stream_encoder_init_stream) &&
                           PLOR_BIND(library, FLAC__stream_encoder_process_interleaved) &&
                           PLOR_BIND(library, FLAC__stream_encoder_finish) &&
                           PLOR_BIND(library, FLAC__metadata_object_new) &&
                           PLOR_BIND(library, FLAC__metadata_object_delete) &&
                           PLOR_BIND(library, FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair) &&
                           PLOR_BIND(library, FLAC__metadata_object_vorbiscomment_append_comment);
        return bound ? &functions : nullptr;
    }();
    return loaded;
}

#undef PLOR_BIND


struct Encoder {
    const FlacApi& api;
    FLAC__StreamEncoder* encoder = api.FLAC__stream_encoder_new();
    FLAC__StreamMetadata* comments = api.FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    ~Encoder() {
        if (encoder != nullptr) api.FLAC__stream_encoder_delete(encoder);
        if (comments != nullptr) api.FLAC__metadata_object_delete(comments);
    }
};

bool addComment(const FlacApi& api, FLAC__StreamMetadata* comments, const char* name, const std::string& value) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    return api.FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, value.c_str()) &&
           api.FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
}

FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                          uint32_t, uint32_t, void* stream) {
    auto& out = *static_cast<OutputStream*>(stream);
    out.write(reinterpret_cast<const char*>(buffer), bytes);
    return out.failed() ? FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR : FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// A frame header holds the rate in Hz up to 65535, or in tens of Hz; any
// other rate makes the stream leave FLAC's streamable subset.
bool inSubset(int rate) { return rate <= 65535 || rate % 10 == 0; }

}  // namespace

bool flacLoads() { return flacApi() != nullptr; }

bool writeFlacFile(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    if (!flacLoads()) return false;
    const FlacApi& api = *flacApi();
    Encoder flac{api};
    if (flac.encoder == nullptr || flac.comments == nullptr) return false;
    if (!addComment(api, flac.comments, "TITLE", tags.title) || !addComment(api, flac.comments, "COMMENT", tags.comment) ||
        !addComment(api, flac.comments, "ENCODER", EncoderTag))
        return false;
    const int rate = samples.sampleRate();
    FLAC__StreamEncoder* encoder = flac.encoder;
    bool set = api.FLAC__stream_encoder_set_channels(encoder, 1) &&
               api.FLAC__stream_encoder_set_bits_per_sample(encoder, 16) &&
               api.FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(rate)) &&
               api.FLAC__stream_encoder_set_streamable_subset(encoder, inSubset(rate)) &&
               api.FLAC__stream_encoder_set_compression_level(encoder, 5) &&
               api.FLAC__stream_encoder_set_total_samples_estimate(encoder, samples.totalSamples()) &&
               api.FLAC__stream_encoder_set_metadata(encoder, &flac.comments, 1);
    if (!set) return false;
    if (api.FLAC__stream_encoder_init_stream(encoder, writeBytes, nullptr, nullptr, nullptr, &out) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return false;

    std::vector<Sample> block(EncoderBlockSamples);
    std::vector<FLAC__int32> wide(EncoderBlockSamples);
    bool encoded = true;
    while (std::size_t got = samples.read(block.data(), block.size())) {
        for (std::size_t n = 0; n < got; ++n) wide[n] = block[n];
        if (!api.FLAC__stream_encoder_process_interleaved(encoder, wide.data(), static_cast<uint32_t>(got))) {
            encoded = false;
            break;
        }
    }
    // finish() writes the last frame; it is called even after a failure, to
    // free what the encoder holds.
    const bool finished = api.FLAC__stream_encoder_finish(encoder);
    return encoded && finished && out.flush();
}

}  // namespace plor
