// The MP3 writer, by LAME: 16 kbit/s of constant bitrate, mono, the bitrate
// Morse practice files are usually made at. A stream at a rate MPEG audio
// has keeps it (the record job makes MP3 at 11025 Hz unless told another);
// LAME resamples any other. The tags are an ID3v2 tag at the start (title,
// comment, and plor in TSSE, the frame of the encoding software); there is
// no Xing/LAME header, which would have to be written back at the start once
// the stream had ended, and the output may be a pipe.
#include <lame/lame.h>

#include <cstdint>
#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

// LAME's functions, found when MP3 is first asked for.
struct LameApi {
    decltype(&::lame_init) lame_init = nullptr;
    decltype(&::lame_close) lame_close = nullptr;
    decltype(&::lame_set_num_channels) lame_set_num_channels = nullptr;
    decltype(&::lame_set_in_samplerate) lame_set_in_samplerate = nullptr;
    decltype(&::lame_set_out_samplerate) lame_set_out_samplerate = nullptr;
    decltype(&::lame_set_mode) lame_set_mode = nullptr;
    decltype(&::lame_set_VBR) lame_set_VBR = nullptr;
    decltype(&::lame_set_brate) lame_set_brate = nullptr;
    decltype(&::lame_set_quality) lame_set_quality = nullptr;
    decltype(&::lame_set_bWriteVbrTag) lame_set_bWriteVbrTag = nullptr;
    decltype(&::lame_set_write_id3tag_automatic) lame_set_write_id3tag_automatic = nullptr;
    decltype(&::id3tag_init) id3tag_init = nullptr;
    decltype(&::id3tag_v2_only) id3tag_v2_only = nullptr;
    decltype(&::id3tag_set_fieldvalue_utf16) id3tag_set_fieldvalue_utf16 = nullptr;
    decltype(&::id3tag_set_comment) id3tag_set_comment = nullptr;
    decltype(&::lame_init_params) lame_init_params = nullptr;
    decltype(&::lame_get_id3v2_tag) lame_get_id3v2_tag = nullptr;
    decltype(&::lame_encode_buffer) lame_encode_buffer = nullptr;
    decltype(&::lame_encode_flush) lame_encode_flush = nullptr;
};

#define PLOR_BIND(library, name) library.bind(functions.name, #name)

const LameApi* lameApi() {
    static const LameApi* const loaded = []() -> const LameApi* {
        static LameApi functions;
        static const SharedLibrary library(PLOR_MP3LAME_SONAME);
        const bool bound = library.loaded() &&
                           PLOR_BIND(library, lame_init) &&
                           PLOR_BIND(library, lame_close) &&
                           PLOR_BIND(library, lame_set_num_channels) &&
                           PLOR_BIND(library, lame_set_in_samplerate) &&
                           PLOR_BIND(library, lame_set_out_samplerate) &&
                           PLOR_BIND(library, lame_set_mode) &&
                           PLOR_BIND(library, lame_set_VBR) &&
                           PLOR_BIND(library, lame_set_brate) &&
                           PLOR_BIND(library, lame_set_quality) &&
                           PLOR_BIND(library, lame_set_bWriteVbrTag) &&
                           PLOR_BIND(library, lame_set_write_id3tag_automatic) &&
                           PLOR_BIND(library, id3tag_init) &&
                           PLOR_BIND(library, id3tag_v2_only) &&
                           PLOR_BIND(library, id3tag_set_fieldvalue_utf16) &&
                           PLOR_BIND(library, id3tag_set_comment) &&
                           PLOR_BIND(library, lame_init_params) &&
                           PLOR_BIND(library, lame_get_id3v2_tag) &&
                           PLOR_BIND(library, lame_encode_buffer) &&
                           PLOR_BIND(library, lame_encode_flush);
        return bound ? &functions : nullptr;
    }();
    return loaded;
}

#undef PLOR_BIND


constexpr int KilobitsPerSecond = 16;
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

// The code point of the UTF-8 sequence at `at` of `bytes`, and its length;
// 0xFFFD and a length of 1 for a byte that begins no valid sequence.
std::uint32_t decodeUtf8(const std::string& bytes, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t size = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (size == 0 || at + size > bytes.size()) return 0xFFFD;
    std::uint32_t code = lead & (0x7FU >> size);
    for (std::size_t k = 1; k < size; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        code = code << 6 | (next & 0x3FU);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[size] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0xFFFD;
    length = size;
    return code;
}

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

}  // namespace

bool mp3Loads() { return lameApi() != nullptr; }

bool writeMp3File(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    if (!mp3Loads()) return false;
    const LameApi& api = *lameApi();
    Lame lame{api};
    lame_t flags = lame.flags;
    if (flags == nullptr) return false;
    bool set = api.lame_set_num_channels(flags, 1) == 0 && api.lame_set_in_samplerate(flags, samples.sampleRate()) == 0 &&
               api.lame_set_mode(flags, MONO) == 0 && api.lame_set_VBR(flags, vbr_off) == 0 &&
               api.lame_set_brate(flags, KilobitsPerSecond) == 0 && api.lame_set_quality(flags, AlgorithmQuality) == 0 &&
               api.lame_set_bWriteVbrTag(flags, 0) == 0;
    // At a rate MPEG audio has, the stream keeps it: LAME's resampling would
    // take more time than the rest of the encoding.
    const int rate = samples.sampleRate();
    for (int mpegRate : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000})
        if (rate == mpegRate) set = set && api.lame_set_out_samplerate(flags, rate) == 0;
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

}  // namespace plor
