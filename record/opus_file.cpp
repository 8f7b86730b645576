// The Opus writer, by libopusenc: an Ogg Opus stream, mono, of unconstrained
// variable bitrate aimed at the encoding's (16 kbit/s unless --bitrate says), which
// keeps a keyed tone clean (Opus codes speech well at less). libopusenc
// takes any sample rate and resamples to Opus's 48 kHz itself. The stream's
// serial number is fixed, so every run gives the same bytes.
#include <opus/opusenc.h>

#include <vector>

#include "record/encoders.hpp"

namespace plor::record {
namespace {

// libopusenc's functions that the writer calls, listed once.
#define OPUSENC_FUNCTIONS(X)        \
    X(ope_comments_create)          \
    X(ope_comments_destroy)         \
    X(ope_comments_add)             \
    X(ope_encoder_create_callbacks) \
    X(ope_encoder_ctl)              \
    X(ope_encoder_write_float)      \
    X(ope_encoder_drain)            \
    X(ope_encoder_destroy)

struct OpusApi {
    OPUSENC_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

// Found in the library when Opus is first asked for.
const OpusApi* opusApi() {
    static const SharedLibrary opusenc(PLOR_OPUSENC_SONAME);
    static const OpusApi* const api = bindFunctions<OpusApi>([](OpusApi& functions, FunctionBinder& bind) {
        bind.from(opusenc);
        OPUSENC_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

constexpr int SerialNumber = 0x706C6F72;  // "plor"
// The depth of the samples handed over, before the headroom's scale.
constexpr int OpusSampleBits = 16;
constexpr int OpusComplexity = 10;  // libopus's highest

int writeBytes(void* stream, const unsigned char* bytes, opus_int32 size) {
    auto& out = *static_cast<OutputStream*>(stream);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return out.failed() ? 1 : 0;
}

// The stream is the caller's to close.
int leaveOpen(void*) { return 0; }

struct Opus {
    const OpusApi& api;
    OggOpusComments* comments = api.ope_comments_create();
    OggOpusEnc* encoder = nullptr;
    ~Opus() {
        if (encoder != nullptr) api.ope_encoder_destroy(encoder);
        if (comments != nullptr) api.ope_comments_destroy(comments);
    }
};

bool opusLoads() { return opusApi() != nullptr; }

bool writeOpusFile(SampleSource& samples, const Encoding& encoding, const AudioTags& tags, OutputStream& out) {
    const OpusApi& api = *opusApi();
    Opus opus{api};
    if (opus.comments == nullptr) return false;
    if (api.ope_comments_add(opus.comments, "TITLE", tags.title.c_str()) != OPE_OK ||
        api.ope_comments_add(opus.comments, "COMMENT", tags.comment.c_str()) != OPE_OK ||
        api.ope_comments_add(opus.comments, "ENCODER", EncoderTag) != OPE_OK)
        return false;
    const OpusEncCallbacks callbacks = {writeBytes, leaveOpen};
    int error = OPE_OK;
    opus.encoder =
        api.ope_encoder_create_callbacks(&callbacks, &out, opus.comments, samples.sampleRate(), 1, 0, &error);
    if (opus.encoder == nullptr || error != OPE_OK) return false;
    // The settings opusenc gives its encoder, where libopus's own defaults
    // differ: variable bitrate without the constraint, which would spend the
    // whole rate on every frame of silence between the elements; the
    // samples' true depth, 16 bits, so that the encoder spends nothing below
    // it; and the highest complexity. Together they make the file opusenc
    // makes from plor's WAV: of the size of its file, 12 % smaller than
    // libopus's defaults made it, in the time opusenc takes, and read by
    // multimon-ng as well (bench/formats_run opus).
    if (api.ope_encoder_ctl(opus.encoder, OPE_SET_SERIALNO(SerialNumber)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_BITRATE(encoding.kilobits * 1000)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_VBR(1)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_VBR_CONSTRAINT(0)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_LSB_DEPTH(OpusSampleBits)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_COMPLEXITY(OpusComplexity)) != OPE_OK)
        return false;

    // The samples go as floats, so that the headroom's factor is not
    // rounded to 16 bits first.
    const float scale = static_cast<float>(encoding.gain) / 32768.0F;
    std::vector<Sample> block(EncoderBlockSamples);
    std::vector<float> scaled(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        for (std::size_t n = 0; n < got; ++n) scaled[n] = static_cast<float>(block[n]) * scale;
        if (api.ope_encoder_write_float(opus.encoder, scaled.data(), static_cast<int>(got)) != OPE_OK) return false;
        // libopusenc goes on encoding after a failed write; plor does not.
        if (out.failed()) return false;
    }
    if (api.ope_encoder_drain(opus.encoder) != OPE_OK) return false;
    return !out.failed() && out.flush();
}

}  // namespace

const Encoder OpusEncoder = {opusLoads, nullptr, writeOpusFile};

}  // namespace plor::record
