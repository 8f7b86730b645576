// The MP3 writer, by LAME: a constant bitrate (24 kbit/s unless --bitrate
// says), mono, at one of the rates MPEG audio has (11025 Hz unless --rate
// says), which the stream keeps. The tags are an ID3v2 tag at the start (title,
// comment, and plor in TSSE, the frame of the encoding software); there is
// no Xing/LAME header, which would have to be written back at the start once
// the stream had ended, and the output may be a pipe.
#include <lame/lame.h>

#include <cstdint>
#include <vector>

#include "record/encoders.hpp"

namespace plor::record {
namespace {

// LAME's functions that the writer calls, listed once.
#define LAME_FUNCTIONS(X)              \
    X(lame_init)                       \
    X(lame_close)                      \
    X(lame_set_num_channels)           \
    X(lame_set_in_samplerate)          \
    X(lame_set_out_samplerate)         \
    X(lame_set_mode)                   \
    X(lame_set_VBR)                    \
    X(lame_set_brate)                  \
    X(lame_set_quality)                \
    X(lame_set_scale)                  \
    X(lame_set_bWriteVbrTag)           \
    X(lame_set_write_id3tag_automatic) \
    X(id3tag_init)                     \
    X(id3tag_v2_only)                  \
    X(id3tag_set_fieldvalue_utf16)     \
    X(id3tag_set_comment)              \
    X(lame_init_params)                \
    X(lame_get_id3v2_tag)              \
    X(lame_encode_buffer)              \
    X(lame_encode_flush)

struct LameApi {
    LAME_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

// Found in the library when MP3 is first asked for.
const LameApi* lameApi() {
    static const SharedLibrary lame(PLOR_MP3LAME_SONAME);
    static const LameApi* const api = bindFunctions<LameApi>([](LameApi& functions, FunctionBinder& bind) {
        bind.from(lame);
        LAME_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

// LAME's algorithm quality, 0 (best) to 9 (fastest); 7 is its "fast"
// setting, more than enough for a tone.
constexpr int AlgorithmQuality = 7;

struct Lame {
    const LameApi& api;
    lame_t flags = api.lame_init();
    ~Lame() {
        if (flags != nullptr) api.lame_close(flags);
    }
};

// "NAME=value" as UTF-16 with a byte order mark, LAME's way to take a tag's
// text beyond Latin-1 (id3tag_set_fieldvalue_utf16).
std::vector<unsigned short> utf16Field(const char* name, const std::string& value) {
    std::vector<unsigned short> field = {0xFEFF};
    for (const char* at = name; *at != '\0'; ++at) field.push_back(static_cast<unsigned char>(*at));
    field.push_back('=');
    for (std::size_t at = 0, length = 0; at < value.size(); at += length) {
        std::uint32_t code = decodeUtf8(value, at, length);
        if (code >= 0x10000) {
            code -= 0x10000;
            field.push_back(static_cast<unsigned short>(0xD800 + (code >> 10)));
            field.push_back(static_cast<unsigned short>(0xDC00 + (code & 0x3FF)));
        } else {
            field.push_back(static_cast<unsigned short>(code));
        }
    }
    field.push_back(0);
    return field;
}

bool mp3Loads() { return lameApi() != nullptr; }

bool writeMp3File(SampleSource& samples, const Encoding& encoding, const AudioTags& tags, OutputStream& out) {
    const LameApi& api = *lameApi();
    Lame lame{api};
    lame_t flags = lame.flags;
    if (flags == nullptr) return false;
    // The rate is one MPEG audio has (the record job refuses others) and
    // the stream keeps it: LAME never resamples. The bit rate is one the
    // rate's MPEG version has, so LAME takes it as it is.
    const int rate = samples.sampleRate();
    const bool set = api.lame_set_num_channels(flags, 1) == 0 && api.lame_set_in_samplerate(flags, rate) == 0 &&
                     api.lame_set_out_samplerate(flags, rate) == 0 && api.lame_set_mode(flags, MONO) == 0 &&
                     api.lame_set_VBR(flags, vbr_off) == 0 && api.lame_set_brate(flags, encoding.kilobits) == 0 &&
                     api.lame_set_quality(flags, AlgorithmQuality) == 0 &&
                     api.lame_set_scale(flags, static_cast<float>(encoding.gain)) == 0 &&
                     api.lame_set_bWriteVbrTag(flags, 0) == 0;
    if (!set) return false;
    api.lame_set_write_id3tag_automatic(flags, 0);
    api.id3tag_init(flags);
    api.id3tag_v2_only(flags);
    if (api.id3tag_set_fieldvalue_utf16(flags, utf16Field("TIT2", tags.title).data()) != 0 ||
        api.id3tag_set_fieldvalue_utf16(flags, utf16Field("TSSE", EncoderTag).data()) != 0)
        return false;
    api.id3tag_set_comment(flags, tags.comment.c_str());
    if (api.lame_init_params(flags) < 0) return false;

    // The ID3v2 tag, asked for its size first.
    std::vector<unsigned char> tag(api.lame_get_id3v2_tag(flags, nullptr, 0));
    if (!tag.empty() && api.lame_get_id3v2_tag(flags, tag.data(), tag.size()) != tag.size()) return false;
    out.write(reinterpret_cast<const char*>(tag.data()), tag.size());

    // LAME's bound on the bytes a call may give: 1.25 times the samples and 7200.
    std::vector<unsigned char> mp3(EncoderBlockSamples * 5 / 4 + 7200);
    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        int bytes = api.lame_encode_buffer(flags, block.data(), nullptr, static_cast<int>(got), mp3.data(),
                                           static_cast<int>(mp3.size()));
        if (bytes < 0) return false;
        out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::size_t>(bytes));
        if (out.failed()) return false;
    }
    int bytes = api.lame_encode_flush(flags, mp3.data(), static_cast<int>(mp3.size()));
    if (bytes < 0) return false;
    out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::size_t>(bytes));
    return out.flush();
}

}  // namespace

const Encoder Mp3Encoder = {mp3Loads, nullptr, writeMp3File};

}  // namespace plor::record
