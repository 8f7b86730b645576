// The MP3 writer, by LAME: 16 kbit/s of constant bitrate, mono, the bitrate
// Morse practice files are usually made at; LAME picks the sample rate of
// the stream to suit it. The tags are an ID3v2 tag at the start (title,
// comment, and plor in TSSE, the frame of the encoding software); there is
// no Xing/LAME header, which would have to be written back at the start once
// the stream had ended, and the output may be a pipe.
#include <lame/lame.h>

#include <cstdint>
#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

constexpr int KilobitsPerSecond = 16;
// LAME's algorithm quality, 0 (best) to 9 (fastest); 7 is its "fast"
// setting, more than enough for a tone.
constexpr int AlgorithmQuality = 7;

struct Lame {
    lame_t flags = lame_init();
    ~Lame() {
        if (flags != nullptr) lame_close(flags);
    }
};

// A tag's text as UTF-16 with a byte order mark, LAME's way to take text
// beyond Latin-1: "NAME=value" for id3tag_set_fieldvalue_utf16. A byte that
// is not valid UTF-8 becomes U+FFFD.
std::vector<unsigned short> utf16Field(const char* name, const std::string& value) {
    std::vector<unsigned short> field = {0xFEFF};
    for (const char* at = name; *at != '\0'; ++at) field.push_back(static_cast<unsigned char>(*at));
    field.push_back('=');
    const auto* bytes = reinterpret_cast<const unsigned char*>(value.data());
    const std::size_t size = value.size();
    for (std::size_t at = 0; at < size;) {
        unsigned char lead = bytes[at];
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        std::uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1FU : length == 3 ? lead & 0x0FU : lead & 0x07U;
        bool valid = length > 0 && at + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[at + k] & 0xC0) == 0x80;
            code = code << 6 | (bytes[at + k] & 0x3FU);
        }
        valid = valid && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF &&
                !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000);
        if (!valid) {
            field.push_back(0xFFFD);
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            field.push_back(static_cast<unsigned short>(0xD800 + (code >> 10)));
            field.push_back(static_cast<unsigned short>(0xDC00 + (code & 0x3FF)));
        } else {
            field.push_back(static_cast<unsigned short>(code));
        }
        at += length;
    }
    field.push_back(0);
    return field;
}

}  // namespace

bool writeMp3File(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    Lame lame;
    lame_t flags = lame.flags;
    if (flags == nullptr) return false;
    bool set = lame_set_num_channels(flags, 1) == 0 && lame_set_in_samplerate(flags, samples.sampleRate()) == 0 &&
               lame_set_mode(flags, MONO) == 0 && lame_set_VBR(flags, vbr_off) == 0 &&
               lame_set_brate(flags, KilobitsPerSecond) == 0 && lame_set_quality(flags, AlgorithmQuality) == 0 &&
               lame_set_bWriteVbrTag(flags, 0) == 0;
    if (!set) return false;
    lame_set_write_id3tag_automatic(flags, 0);
    id3tag_init(flags);
    id3tag_v2_only(flags);
    if (id3tag_set_fieldvalue_utf16(flags, utf16Field("TIT2", tags.title).data()) != 0 ||
        id3tag_set_fieldvalue_utf16(flags, utf16Field("TSSE", EncoderTag).data()) != 0)
        return false;
    id3tag_set_comment(flags, tags.comment.c_str());
    if (lame_init_params(flags) < 0) return false;

    // The ID3v2 tag, asked for its size first.
    std::vector<unsigned char> tag(lame_get_id3v2_tag(flags, nullptr, 0));
    if (!tag.empty() && lame_get_id3v2_tag(flags, tag.data(), tag.size()) != tag.size()) return false;
    out.write(reinterpret_cast<const char*>(tag.data()), tag.size());

    // LAME's bound on the bytes a call may give: 1.25 times the samples and 7200.
    std::vector<unsigned char> mp3(EncoderBlockSamples * 5 / 4 + 7200);
    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        int bytes = lame_encode_buffer(flags, block.data(), nullptr, static_cast<int>(got), mp3.data(),
                                       static_cast<int>(mp3.size()));
        if (bytes < 0) return false;
        out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::size_t>(bytes));
        if (out.failed()) return false;
    }
    int bytes = lame_encode_flush(flags, mp3.data(), static_cast<int>(mp3.size()));
    if (bytes < 0) return false;
    out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::size_t>(bytes));
    return out.flush();
}

}  // namespace plor
