// The Ogg Vorbis writer, by libvorbisenc and libogg. Quality 0 of Vorbis's
// VBR scale (-1 to 10): a tone has little to code, and at quality 0 a test
// at 13/18 and 22050 Hz comes to about 5 kbit/s, a third of the MP3's size. The stream's serial number is fixed, so every run gives the same
// bytes.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

constexpr int SerialNumber = 0x706C6F72;  // "plor"
constexpr float Quality = 0.0F;

// The library's state, torn down in the reverse of its building.
struct Vorbis {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool infoMade = false;
    bool analysing = false;
    bool streaming = false;

    ~Vorbis() {
        if (streaming) ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        if (infoMade) {
            vorbis_comment_clear(&comment);
            vorbis_info_clear(&info);
        }
    }
};

bool writePage(const ogg_page& page, OutputStream& out) {
    out.write(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.write(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    return !out.failed();
}

// Takes every block the analysis has ready into packets and the pages
// they fill.
bool drain(Vorbis& vorbis, OutputStream& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&vorbis.dsp, &vorbis.block) == 1) {
        if (vorbis_analysis(&vorbis.block, nullptr) != 0) return false;
        if (vorbis_bitrate_addblock(&vorbis.block) != 0) return false;
        while (vorbis_bitrate_flushpacket(&vorbis.dsp, &packet) == 1) {
            if (ogg_stream_packetin(&vorbis.stream, &packet) != 0) return false;
            while (ogg_stream_pageout(&vorbis.stream, &page) != 0)
                if (!writePage(page, out)) return false;
        }
    }
    return true;
}

}  // namespace

bool writeVorbisFile(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    Vorbis vorbis;
    vorbis_info_init(&vorbis.info);
    vorbis_comment_init(&vorbis.comment);
    vorbis.infoMade = true;
    if (vorbis_encode_init_vbr(&vorbis.info, 1, samples.sampleRate(), Quality) != 0) return false;
    vorbis_comment_add_tag(&vorbis.comment, "TITLE", tags.title.c_str());
    vorbis_comment_add_tag(&vorbis.comment, "COMMENT", tags.comment.c_str());
    vorbis_comment_add_tag(&vorbis.comment, "ENCODER", EncoderTag);
    if (vorbis_analysis_init(&vorbis.dsp, &vorbis.info) != 0) return false;
    vorbis_block_init(&vorbis.dsp, &vorbis.block);
    vorbis.analysing = true;
    ogg_stream_init(&vorbis.stream, SerialNumber);
    vorbis.streaming = true;

    // The three headers, the first on a page of its own, as Ogg Vorbis asks.
    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    if (vorbis_analysis_headerout(&vorbis.dsp, &vorbis.comment, &identification, &comments, &codebooks) != 0)
        return false;
    ogg_stream_packetin(&vorbis.stream, &identification);
    ogg_stream_packetin(&vorbis.stream, &comments);
    ogg_stream_packetin(&vorbis.stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&vorbis.stream, &page) != 0)
        if (!writePage(page, out)) return false;

    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        float** buffer = vorbis_analysis_buffer(&vorbis.dsp, static_cast<int>(got));
        for (std::size_t n = 0; n < got; ++n) buffer[0][n] = static_cast<float>(block[n]) / 32768.0F;
        if (vorbis_analysis_wrote(&vorbis.dsp, static_cast<int>(got)) != 0) return false;
        if (!drain(vorbis, out)) return false;
    }
    // The end of the stream, and its last page.
    if (vorbis_analysis_wrote(&vorbis.dsp, 0) != 0 || !drain(vorbis, out)) return false;
    while (ogg_stream_flush(&vorbis.stream, &page) != 0)
        if (!writePage(page, out)) return false;
    return out.flush();
}

}  // namespace plor
