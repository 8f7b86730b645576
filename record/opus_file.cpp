// The Opus writer, by libopusenc: an Ogg Opus stream at 16 kbit/s of
// variable bitrate, mono, which keeps a keyed tone clean (Opus codes speech
// well at less). libopusenc takes any sample rate and resamples to Opus's
// 48 kHz itself. The stream's serial number is fixed, so every run gives the
// same bytes.
#include <opus/opusenc.h>

#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

// libopusenc's functions, found when Opus is first asked for.
struct OpusApi {
    decltype(&::ope_comments_create) ope_comments_create = nullptr;
    decltype(&::ope_comments_destroy) ope_comments_destroy = nullptr;
    decltype(&::ope_comments_add) ope_comments_add = nullptr;
    decltype(&::ope_encoder_create_callbacks) ope_encoder_create_callbacks = nullptr;
    decltype(&::ope_encoder_ctl) ope_encoder_ctl = nullptr;
    decltype(&::ope_encoder_write) ope_encoder_write = nullptr;
    decltype(&::ope_encoder_drain) ope_encoder_drain = nullptr;
    decltype(&::ope_encoder_destroy) ope_encoder_destroy = nullptr;
};

#define PLOR_BIND(library, name) library.bind(functions.name, #name)

const OpusApi* opusApi() {
    static const OpusApi* const loaded = []() -> const OpusApi* {
        static OpusApi functions;
        static const SharedLibrary library(PLOR_OPUSENC_SONAME);
        const bool bound = library.loaded() &&
                           PLOR_BIND(library, ope_comments_create) &&
                           PLOR_BIND(library, ope_comments_destroy) &&
                           PLOR_BIND(library, ope_comments_add) &&
                           PLOR_BIND(library, ope_encoder_create_callbacks) &&
                           PLOR_BIND(library, ope_encoder_ctl) &&
                           PLOR_BIND(library, ope_encoder_write) &&
                           PLOR_BIND(library, ope_encoder_drain) &&
                           PLOR_BIND(library, ope_encoder_destroy);
        return bound ? &functions : nullptr;
    }();
    return loaded;
}

#undef PLOR_BIND


constexpr int SerialNumber = 0x706C6F72;  // "plor"
constexpr int BitsPerSecond = 16000;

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

}  // namespace

bool opusLoads() { return opusApi() != nullptr; }

bool writeOpusFile(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    if (!opusLoads()) return false;
    const OpusApi& api = *opusApi();
    Opus opus{api};
    if (opus.comments == nullptr) return false;
    if (api.ope_comments_add(opus.comments, "TITLE", tags.title.c_str()) != OPE_OK ||
        api.ope_comments_add(opus.comments, "COMMENT", tags.comment.c_str()) != OPE_OK ||
        api.ope_comments_add(opus.comments, "ENCODER", EncoderTag) != OPE_OK)
        return false;
    const OpusEncCallbacks callbacks = {writeBytes, leaveOpen};
    int error = OPE_OK;
    opus.encoder = api.ope_encoder_create_callbacks(&callbacks, &out, opus.comments, samples.sampleRate(), 1, 0, &error);
    if (opus.encoder == nullptr || error != OPE_OK) return false;
    if (api.ope_encoder_ctl(opus.encoder, OPE_SET_SERIALNO(SerialNumber)) != OPE_OK ||
        api.ope_encoder_ctl(opus.encoder, OPUS_SET_BITRATE(BitsPerSecond)) != OPE_OK)
        return false;

    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        if (api.ope_encoder_write(opus.encoder, block.data(), static_cast<int>(got)) != OPE_OK) return false;
        // libopusenc goes on encoding after a failed write; plor does not.
        if (out.failed()) return false;
    }
    if (api.ope_encoder_drain(opus.encoder) != OPE_OK) return false;
    return !out.failed() && out.flush();
}

}  // namespace plor
