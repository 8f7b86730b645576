// The ends of Ogg pages and MPEG audio frames.
#include "decode/stream_ends.hpp"

#include <cstdint>
#include <cstring>

namespace plor::decode {
namespace {

// An Ogg page's header: "OggS", version, flags, granule, serial, sequence,
// checksum, then the count of segments and their lengths.
constexpr std::size_t OggHeaderBytes = 27;
constexpr unsigned char OggEndOfStream = 0x04;

// The length of the MPEG audio frame whose header starts at `p`, or 0 when
// these four bytes are no frame header.
std::size_t mpegFrameBytes(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = 4 - ((p[1] >> 1) & 3);
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    static constexpr int Kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2 and 2.5, layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2 and 2.5, layers II, III
    };
    static constexpr int Rates[3] = {44100, 48000, 32000};
    const bool first = version == 3;
    const int rate = Rates[rateIndex] >> (first ? 0 : version == 2 ? 1 : 2);
    const int row = first ? layer - 1 : layer == 1 ? 3 : 4;
    const long bits = Kbps[row][bitrateIndex] * 1000L;
    if (layer == 1) return static_cast<std::size_t>((12 * bits / rate + padding) * 4);
    const long perFrame = layer == 3 && !first ? 72 : 144;
    return static_cast<std::size_t>(perFrame * bits / rate + padding);
}

// Frames in a row that make a run: a sync pattern inside audio data is
// seldom followed by two more frames where its length says.
constexpr int RunFrames = 3;

}  // namespace

bool oggEndsWhole(Bytes tail) {
    for (std::size_t at = tail.size >= OggHeaderBytes ? tail.size - OggHeaderBytes + 1 : 0; at-- > 0;) {
        if (std::memcmp(tail.data + at, "OggS", 4) != 0) continue;
        const std::size_t segments = tail.data[at + 26];
        if (at + OggHeaderBytes + segments > tail.size) return false;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += tail.data[at + OggHeaderBytes + s];
        const bool last = (tail.data[at + 5] & OggEndOfStream) != 0;
        return last && at + OggHeaderBytes + segments + body == tail.size;
    }
    return false;
}

bool looksLikeMpeg(Bytes head) {
    if (head.size >= 3 && std::memcmp(head.data, "ID3", 3) == 0) return true;
    return head.size >= 4 && mpegFrameBytes(head.data) > 0;
}

bool mpegEndsWhole(Bytes tail) {
    // An ID3v1 tag closes a file after its last frame.
    constexpr std::size_t Id3v1Bytes = 128;
    std::size_t end = tail.size;
    if (end >= Id3v1Bytes && std::memcmp(tail.data + end - Id3v1Bytes, "TAG", 3) == 0) end -= Id3v1Bytes;
    std::size_t start = 0;
    while (start + 4 <= end) {
        std::size_t at = start;
        int run = 0;
        for (std::size_t length; at + 4 <= end && (length = mpegFrameBytes(tail.data + at)) > 0; at += length) ++run;
        if (run < RunFrames) {
            ++start;
            continue;
        }
        // Followed to the end itself, or past it: the last frame was cut.
        if (at + 4 > end) return at == end;
        // Broken off inside the bytes (a damaged frame): looked for again.
        start = at;
    }
    return true;
}

}  // namespace plor::decode
