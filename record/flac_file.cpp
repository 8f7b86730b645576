// The FLAC writer, by libFLAC's stream encoder: lossless, so the samples
// decoded are the WAV's exactly. Compression level 5, libFLAC's default and
// well suited to a tone: a test at 13/18 takes about a seventh of its WAV. The output may be a pipe, so the encoder is
// given no seek: the STREAMINFO block gets the exact count of samples beforehand, and its MD5 signature stays unset, as
// FLAC allows.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <vector>

#include "record/encoders.hpp"

namespace plor::record {
namespace {

// libFLAC's functions that the writer calls, listed once.
#define FLAC_FUNCTIONS(X)                                             \
    X(FLAC__stream_encoder_new)                                       \
    X(FLAC__stream_encoder_delete)                                    \
    X(FLAC__stream_encoder_set_channels)                              \
    X(FLAC__stream_encoder_set_bits_per_sample)                       \
    X(FLAC__stream_encoder_set_sample_rate)                           \
    X(FLAC__stream_encoder_set_streamable_subset)                     \
    X(FLAC__stream_encoder_set_compression_level)                     \
    X(FLAC__stream_encoder_set_total_samples_estimate)                \
    X(FLAC__stream_encoder_set_metadata)                              \
    X(FLAC__stream_encoder_init_stream)                               \
    X(FLAC__stream_encoder_process_interleaved)                       \
    X(FLAC__stream_encoder_finish)                                    \
    X(FLAC__metadata_object_new)                                      \
    X(FLAC__metadata_object_delete)                                   \
    X(FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair) \
    X(FLAC__metadata_object_vorbiscomment_append_comment)

struct FlacApi {
    FLAC_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

// Found in the library when FLAC is first asked for.
const FlacApi* flacApi() {
    static const SharedLibrary flac(PLOR_FLAC_SONAME);
    static const FlacApi* const api = bindFunctions<FlacApi>([](FlacApi& functions, FunctionBinder& bind) {
        bind.from(flac);
        FLAC_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

struct FlacState {
    const FlacApi& api;
    FLAC__StreamEncoder* encoder = api.FLAC__stream_encoder_new();
    FLAC__StreamMetadata* comments = api.FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    ~FlacState() {
        if (encoder != nullptr) api.FLAC__stream_encoder_delete(encoder);
        if (comments != nullptr) api.FLAC__metadata_object_delete(comments);
    }
};

bool addComment(const FlacApi& api, FLAC__StreamMetadata* comments, const char* name, const std::string& value) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    return api.FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name, value.c_str()) &&
           api.FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
}

FLAC__StreamEncoderWriteStatus writeBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                                          uint32_t, void* stream) {
    auto& out = *static_cast<OutputStream*>(stream);
    out.write(reinterpret_cast<const char*>(buffer), bytes);
    return out.failed() ? FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR : FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// A frame header holds the rate in Hz up to 65535, or in tens of Hz; any
// other rate makes the stream leave FLAC's streamable subset.
bool inSubset(int rate) { return rate <= 65535 || rate % 10 == 0; }

bool flacLoads() { return flacApi() != nullptr; }

bool writeFlacFile(SampleSource& samples, const Encoding&, const AudioTags& tags, OutputStream& out) {
    if (!flacLoads()) return false;
    const FlacApi& api = *flacApi();
    FlacState flac{api};
    if (flac.encoder == nullptr || flac.comments == nullptr) return false;
    if (!addComment(api, flac.comments, "TITLE", tags.title) ||
        !addComment(api, flac.comments, "COMMENT", tags.comment) ||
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

}  // namespace

const Encoder FlacEncoder = {flacLoads, nullptr, writeFlacFile};

}  // namespace plor::record
