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
    OggOpusComments* comments = ope_comments_create();
    OggOpusEnc* encoder = nullptr;
    ~Opus() {
        if (encoder != nullptr) ope_encoder_destroy(encoder);
        if (comments != nullptr) ope_comments_destroy(comments);
    }
};

}  // namespace

bool writeOpusFile(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    Opus opus;
    if (opus.comments == nullptr) return false;
    if (ope_comments_add(opus.comments, "TITLE", tags.title.c_str()) != OPE_OK ||
        ope_comments_add(opus.comments, "COMMENT", tags.comment.c_str()) != OPE_OK ||
        ope_comments_add(opus.comments, "ENCODER", EncoderTag) != OPE_OK)
        return false;
    const OpusEncCallbacks callbacks = {writeBytes, leaveOpen};
    int error = OPE_OK;
    opus.encoder = ope_encoder_create_callbacks(&callbacks, &out, opus.comments, samples.sampleRate(), 1, 0, &error);
    if (opus.encoder == nullptr || error != OPE_OK) return false;
    if (ope_encoder_ctl(opus.encoder, OPE_SET_SERIALNO(SerialNumber)) != OPE_OK ||
        ope_encoder_ctl(opus.encoder, OPUS_SET_BITRATE(BitsPerSecond)) != OPE_OK)
        return false;

    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size()))
        if (ope_encoder_write(opus.encoder, block.data(), static_cast<int>(got)) != OPE_OK) return false;
    if (ope_encoder_drain(opus.encoder) != OPE_OK) return false;
    return !out.failed() && out.flush();
}

}  // namespace plor
