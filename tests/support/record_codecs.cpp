// The decoders of the tests, each only where its library was found.
#include "support/record_codecs.hpp"

#include <algorithm>
#include <cstring>

#ifdef PLOR_TEST_FLAC
#include <FLAC/stream_decoder.h>
#endif
#ifdef PLOR_TEST_VORBIS
#include <vorbis/vorbisfile.h>
#endif
#ifdef PLOR_TEST_OPUS
#include <opusfile.h>
#endif
#ifdef PLOR_TEST_MP3
#include <lame/lame.h>
#endif

namespace plor::test {
namespace {

// "NAME=value" into the map, the name in capitals as the formats compare it.
void addComment(DecodedAudio& audio, std::string_view comment) {
    // Splits at the first '=', so a value may hold more of them: "title=A=B" is stored as TITLE
    // with the value "A=B". A comment with no '=' is dropped, and a name that comes twice keeps
    // its last value.
    std::string_view::size_type equals = comment.find('=');
    if (equals == std::string_view::npos) return;
    std::string name(comment.substr(0, equals));
    // Only a to z are raised, independent of the locale; other bytes of the name stay as they are.
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    audio.tags[name] = std::string(comment.substr(equals + 1));
}

// A read position in an encoded file held in memory, shared by the FLAC and Ogg callbacks. The
// bytes are only viewed, so the caller's file must outlive the decoding. The callbacks keep `at`
// within 0 to bytes.size(), which the unsigned subtractions in the readers rely on.
struct Memory {
    std::string_view bytes;
    std::size_t at = 0;
};

}  // namespace

#ifdef PLOR_TEST_FLAC
namespace {

// What the FLAC callbacks share through their `void*`: the input, the audio gathered so far and a
// failure flag that, once set, is not cleared.
struct FlacClient {
    Memory in;
    DecodedAudio audio;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus readFlac(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    auto& client = *static_cast<FlacClient*>(data);
    // `*bytes` comes in as the room in the buffer and goes out as the count delivered. With 100
    // bytes left and room for 8192, 100 are copied; the next call finds 0 and reports the end of
    // the stream.
    std::size_t n = std::min(*bytes, client.in.bytes.size() - client.in.at);
    std::memcpy(buffer, client.in.bytes.data() + client.in.at, n);
    client.in.at += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus writeFlac(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* data) {
    auto& client = *static_cast<FlacClient*>(data);
    // Takes the first channel alone. Metadata marks a stream that is not mono 16-bit as failed, so
    // in an accepted one nothing is left out and the narrowing loses no bits.
    for (unsigned n = 0; n < frame->header.blocksize; ++n)
        client.audio.samples.push_back(static_cast<std::int16_t>(buffer[0][n]));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void metadataOfFlac(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
    auto& client = *static_cast<FlacClient*>(data);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
        client.audio.sampleRate = static_cast<int>(metadata->data.stream_info.sample_rate);
        client.audio.declaredSamples = metadata->data.stream_info.total_samples;
        // Decoding goes on after this; the flag only turns the final verdict to not decoded.
        if (metadata->data.stream_info.channels != 1 || metadata->data.stream_info.bits_per_sample != 16)
            client.failed = true;
    }
    if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const auto& comments = metadata->data.vorbis_comment;
        // The vendor and the comments are taken by their stored lengths rather than up to a NUL.
        client.audio.vendor.assign(reinterpret_cast<const char*>(comments.vendor_string.entry),
                                   comments.vendor_string.length);
        for (FLAC__uint32 i = 0; i < comments.num_comments; ++i)
            addComment(client.audio, std::string_view(reinterpret_cast<const char*>(comments.comments[i].entry),
                                                      comments.comments[i].length));
    }
}

// The decoder can resynchronise after an error and still reach the end successfully, so the error
// has to be remembered here for decodeFlac to see it.
void errorOfFlac(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<FlacClient*>(data)->failed = true;
}

}  // namespace

DecodedAudio decodeFlac(std::string_view file) {
    FlacClient client;
    client.in.bytes = file;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // libFLAC passes on STREAMINFO by default but other blocks only on request, and the request
    // must come before the stream is initialised. Without it the vendor and tags would stay unset.
    FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    // The null callbacks are seek, tell, length and end-of-file: the stream is read once, front to
    // back. If initialising fails, && skips the processing and the decoder is still finished and
    // deleted.
    bool ok =
        FLAC__stream_decoder_init_stream(decoder, readFlac, nullptr, nullptr, nullptr, nullptr, writeFlac,
                                         metadataOfFlac, errorOfFlac, &client) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
    FLAC__stream_decoder_finish(decoder);
    FLAC__stream_decoder_delete(decoder);
    client.audio.decoded = ok && !client.failed;
    return client.audio;
}
#else
DecodedAudio decodeFlac(std::string_view) { return {}; }
#endif

#ifdef PLOR_TEST_VORBIS
namespace {

// Follows fread: it returns whole items, not bytes, and 0 at the end. The test for a zero size
// avoids dividing by it.
size_t readOgg(void* to, size_t size, size_t count, void* data) {
    auto& in = *static_cast<Memory*>(data);
    std::size_t n = std::min(size * count, in.bytes.size() - in.at);
    std::memcpy(to, in.bytes.data() + in.at, n);
    in.at += n;
    return size == 0 ? 0 : n / size;
}

// Follows fseek: 0 on success, -1 with the position untouched when the target lies outside the
// file. The end itself is a valid target, since vorbisfile seeks there to learn the length, which
// ov_pcm_total needs.
int seekOgg(void* data, ogg_int64_t offset, int whence) {
    auto& in = *static_cast<Memory*>(data);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(in.at)
                                            : static_cast<ogg_int64_t>(in.bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(in.bytes.size())) return -1;
    in.at = static_cast<std::size_t>(to);
    return 0;
}

long tellOgg(void* data) { return static_cast<long>(static_cast<Memory*>(data)->at); }

}  // namespace

DecodedAudio decodeVorbis(std::string_view file) {
    DecodedAudio audio;
    Memory in{file, 0};
    OggVorbis_File vorbis;
    // The null entry is the close callback: `in` is a local with nothing to close.
    const ov_callbacks callbacks = {readOgg, seekOgg, nullptr, tellOgg};
    if (ov_open_callbacks(&in, &vorbis, nullptr, 0, callbacks) != 0) return audio;
    const vorbis_info* info = ov_info(&vorbis, -1);
    audio.sampleRate = static_cast<int>(info->rate);
    bool mono = info->channels == 1;
    audio.declaredSamples = static_cast<std::uint64_t>(ov_pcm_total(&vorbis, -1));
    const vorbis_comment* comments = ov_comment(&vorbis, -1);
    audio.vendor = comments->vendor;
    for (int i = 0; i < comments->comments; ++i)
        addComment(audio, std::string_view(comments->user_comments[i],
                                           static_cast<std::size_t>(comments->comment_lengths[i])));
    char buffer[8192];
    int section = 0;
    long got = 0;
    // Asks for little-endian, 16-bit, signed samples and gets a count of bytes. Each pair is
    // joined low byte first: FE FF gives 0xFFFE, which is -2. The unsigned casts keep a low byte
    // of 0x80 or more from spreading its sign over the high one.
    while ((got = ov_read(&vorbis, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
        for (long at = 0; at + 1 < got; at += 2)
            audio.samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(buffer[at]) |
                                                              static_cast<unsigned char>(buffer[at + 1]) << 8));
    ov_clear(&vorbis);
    // ov_read ends with 0 at the end of the stream and a negative value on an error or a gap, so a
    // damaged file keeps its samples but does not count as decoded.
    audio.decoded = got == 0 && mono;
    return audio;
}
#else
DecodedAudio decodeVorbis(std::string_view) { return {}; }
#endif

#ifdef PLOR_TEST_OPUS
DecodedAudio decodeOpus(std::string_view file) {
    DecodedAudio audio;
    int error = 0;
    OggOpusFile* opus = op_open_memory(reinterpret_cast<const unsigned char*>(file.data()), file.size(), &error);
    if (opus == nullptr) return audio;
    audio.sampleRate = 48000;  // what Opus decodes to
    bool mono = op_channel_count(opus, -1) == 1;
    const OpusTags* tags = op_tags(opus, -1);
    audio.vendor = tags->vendor;
    for (int i = 0; i < tags->comments; ++i)
        addComment(audio, std::string_view(tags->user_comments[i], static_cast<std::size_t>(tags->comment_lengths[i])));
    // 5760 samples are 120 ms at 48 kHz, the longest an Opus packet can be, so one read can take a
    // whole packet. op_read counts samples per channel, which for mono is the number of values to
    // append.
    opus_int16 pcm[5760];
    int got = 0;
    while ((got = op_read(opus, pcm, 5760, nullptr)) > 0) audio.samples.insert(audio.samples.end(), pcm, pcm + got);
    op_free(opus);
    audio.decoded = got == 0 && mono;
    return audio;
}
#else
DecodedAudio decodeOpus(std::string_view) { return {}; }
#endif

#ifdef PLOR_TEST_MP3
namespace {

// The text of an ID3v2 text frame or comment: Latin-1, or UTF-16 with a byte
// order mark, as UTF-8.
std::string textOfFrame(std::string_view body, bool comment) {
    // The first byte names the encoding: 1 is read as UTF-16 with a mark, anything else as
    // Latin-1. Both are widened to UTF-16 units first, so that the NUL search and the UTF-8 step
    // below serve both.
    if (body.empty()) return {};
    unsigned char encoding = static_cast<unsigned char>(body[0]);
    body.remove_prefix(1);
    if (comment) body.remove_prefix(std::min<std::size_t>(3, body.size()));  // the language
    std::u16string wide;
    std::string text;
    if (encoding == 1) {
        // The mark FF FE means little-endian. The loop starts after it, and an odd last byte is
        // ignored.
        bool little = body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF;
        for (std::size_t at = 2; at + 1 < body.size(); at += 2) {
            auto a = static_cast<unsigned char>(body[at]);
            auto b = static_cast<unsigned char>(body[at + 1]);
            wide += static_cast<char16_t>(little ? a | b << 8 : b | a << 8);
        }
    } else {
        for (char c : body) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    // A comment's short description ends at its first NUL; a text ends there.
    if (comment) {
        std::u16string::size_type end = wide.find(u'\0');
        wide = end == std::u16string::npos ? std::u16string() : wide.substr(end + 1);
        // In UTF-16 the text after the description carries a byte order mark of its own, which
        // would otherwise show up as a character.
        if (encoding == 1 && !wide.empty() && (wide[0] == 0xFEFF || wide[0] == 0xFFFE)) wide.erase(0, 1);
    }
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t code = wide[i];
        if (code == 0) break;
        // A high surrogate takes the next unit with it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00U);
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            // For example 0xE9 becomes C3 A9: the top bits go into the lead byte and the low six
            // into the one that follows.
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | code >> 18);
            text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// The frames of an ID3v2.3 or v2.4 tag at the start of `file`; returns the
// tag's size, 0 if there is none.
std::size_t readId3(std::string_view file, DecodedAudio& audio) {
    if (file.size() < 10 || file.substr(0, 3) != "ID3") return 0;
    auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at])); };
    const int version = static_cast<int>(byte(3));
    // The size is stored seven bits to a byte and leaves out the ten-byte header: 00 00 02 01 is 2
    // * 128 + 1 = 257, so the tag takes 267 bytes.
    const std::size_t size = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
    std::size_t at = 10;
    // A NUL where a frame's name should start means the padding has been reached.
    while (at + 10 <= size && file[at] != '\0') {
        std::string id(file.substr(at, 4));
        // Version 2.4 stores frame lengths seven bits to a byte, 2.3 as plain 32-bit numbers: 00
        // 00 02 01 is 257 in the first and 513 in the second. The wrong reading would misplace
        // every frame after a long one.
        std::size_t length = version >= 4
                                 ? (byte(at + 4) << 21 | byte(at + 5) << 14 | byte(at + 6) << 7 | byte(at + 7))
                                 : (byte(at + 4) << 24 | byte(at + 5) << 16 | byte(at + 6) << 8 | byte(at + 7));
        std::string_view body = file.substr(at + 10, length);
        if (id == "TIT2") audio.tags["TITLE"] = textOfFrame(body, false);
        if (id == "TSSE") audio.tags["ENCODER"] = textOfFrame(body, false);
        if (id == "COMM") audio.tags["COMMENT"] = textOfFrame(body, true);
        at += 10 + length;
    }
    return size;
}

}  // namespace

DecodedAudio decodeMp3(std::string_view file) {
    DecodedAudio audio;
    // The tag is read here and skipped, so the decoder is fed from the first byte after it, or
    // from the start when there is none.
    std::size_t at = readId3(file, audio);
    hip_t hip = hip_decode_init();
    // A copy, because the decoder takes a pointer to bytes that are not const.
    std::vector<unsigned char> bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    std::vector<short> left(1152 * 4);
    std::vector<short> right(1152 * 4);
    mp3data_struct header{};
    bool ok = true;
    // A chunk at a time, then the frames it completed one by one.
    for (std::size_t from = 0; from < bytes.size() && ok; from += 512) {
        std::size_t size = std::min<std::size_t>(512, bytes.size() - from);
        int got = hip_decode1_headers(hip, bytes.data() + from, size, left.data(), right.data(), &header);
        // Each call hands out at most one frame, so calls with no new input drain the rest before
        // the next chunk. 0 means more input is needed; a negative result ends both loops and
        // fails the decoding.
        while (got > 0) {
            audio.samples.insert(audio.samples.end(), left.begin(), left.begin() + got);
            got = hip_decode1_headers(hip, bytes.data(), 0, left.data(), right.data(), &header);
        }
        ok = got >= 0;
    }
    hip_decode_exit(hip);
    audio.sampleRate = header.samplerate;
    // `header` starts zeroed, so input without a single parsed frame, an empty file included, is
    // not decoded. `stereo` holds the channel count, and 1 is required because only the left
    // buffer is kept.
    audio.decoded = ok && header.header_parsed == 1 && header.stereo == 1;
    return audio;
}
#else
DecodedAudio decodeMp3(std::string_view) { return {}; }
#endif

}  // namespace plor::test
