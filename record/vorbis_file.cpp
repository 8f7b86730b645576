// The Ogg Vorbis writer, by libvorbisenc and libogg. Quality 1 of Vorbis's
// VBR scale (-1 to 10): a tone has little to code, and at quality 1 a test
// at 13/18 and 22050 Hz comes to about 10 kbit/s, less than the MP3. Below
// it, at 22050 Hz, the coder lets the tone's strength dip inside a dash far
// enough that a decoder hears two elements. The stream's serial number is fixed, so every run gives the same
// bytes.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <vector>

#include "record/encoders.hpp"

namespace plor {
namespace {

// The functions of libvorbisenc, libvorbis and libogg, found when Ogg Vorbis is first asked for.
struct VorbisApi {
    decltype(&::vorbis_encode_init_vbr) vorbis_encode_init_vbr = nullptr;
    decltype(&::vorbis_info_init) vorbis_info_init = nullptr;
    decltype(&::vorbis_info_clear) vorbis_info_clear = nullptr;
    decltype(&::vorbis_comment_init) vorbis_comment_init = nullptr;
    decltype(&::vorbis_comment_clear) vorbis_comment_clear = nullptr;
    decltype(&::vorbis_comment_add_tag) vorbis_comment_add_tag = nullptr;
    decltype(&::vorbis_analysis_init) vorbis_analysis_init = nullptr;
    decltype(&::vorbis_block_init) vorbis_block_init = nullptr;
    decltype(&::vorbis_block_clear) vorbis_block_clear = nullptr;
    decltype(&::vorbis_dsp_clear) vorbis_dsp_clear = nullptr;
    decltype(&::vorbis_analysis_headerout) vorbis_analysis_headerout = nullptr;
    decltype(&::vorbis_analysis_buffer) vorbis_analysis_buffer = nullptr;
    decltype(&::vorbis_analysis_wrote) vorbis_analysis_wrote = nullptr;
    decltype(&::vorbis_analysis_blockout) vorbis_analysis_blockout = nullptr;
    decltype(&::vorbis_analysis) vorbis_analysis = nullptr;
    decltype(&::vorbis_bitrate_addblock) vorbis_bitrate_addblock = nullptr;
    decltype(&::vorbis_bitrate_flushpacket) vorbis_bitrate_flushpacket = nullptr;
    decltype(&::ogg_stream_init) ogg_stream_init = nullptr;
    decltype(&::ogg_stream_clear) ogg_stream_clear = nullptr;
    decltype(&::ogg_stream_packetin) ogg_stream_packetin = nullptr;
    decltype(&::ogg_stream_pageout) ogg_stream_pageout = nullptr;
    decltype(&::ogg_stream_flush) ogg_stream_flush = nullptr;
};

#define PLOR_BIND(library, name) library.bind(functions.name, #name)

const VorbisApi* vorbisApi() {
    static const VorbisApi* const loaded = []() -> const VorbisApi* {
        static VorbisApi functions;
        static const SharedLibrary library0(PLOR_VORBISENC_SONAME);
        static const SharedLibrary library1(PLOR_VORBIS_SONAME);
        static const SharedLibrary library2(PLOR_OGG_SONAME);
        const bool bound = library0.loaded() &&
                           PLOR_BIND(library0, vorbis_encode_init_vbr) &&
                           library1.loaded() &&
                           PLOR_BIND(library1, vorbis_info_init) &&
                           PLOR_BIND(library1, vorbis_info_clear) &&
                           PLOR_BIND(library1, vorbis_comment_init) &&
                           PLOR_BIND(library1, vorbis_comment_clear) &&
                           PLOR_BIND(library1, vorbis_comment_add_tag) &&
                           PLOR_BIND(library1, vorbis_analysis_init) &&
                           PLOR_BIND(library1, vorbis_block_init) &&
                           PLOR_BIND(library1, vorbis_block_clear) &&
                           PLOR_BIND(library1, vorbis_dsp_clear) &&
                           PLOR_BIND(library1, vorbis_analysis_headerout) &&
                           PLOR_BIND(library1, vorbis_analysis_buffer) &&
                           PLOR_BIND(library1, vorbis_analysis_wrote) &&
                           PLOR_BIND(library1, vorbis_analysis_blockout) &&
                           PLOR_BIND(library1, vorbis_analysis) &&
                           PLOR_BIND(library1, vorbis_bitrate_addblock) &&
                           PLOR_BIND(library1, vorbis_bitrate_flushpacket) &&
                           library2.loaded() &&
                           PLOR_BIND(library2, ogg_stream_init) &&
                           PLOR_BIND(library2, ogg_stream_clear) &&
                           PLOR_BIND(library2, ogg_stream_packetin) &&
                           PLOR_BIND(library2, ogg_stream_pageout) &&
                           PLOR_BIND(library2, ogg_stream_flush);
        return bound ? &functions : nullptr;
    }();
    return loaded;
}

#undef PLOR_BIND


constexpr int SerialNumber = 0x706C6F72;  // "plor"
constexpr float Quality = 1.0F;

// The library's state, torn down in the reverse of its building.
struct Vorbis {
    const VorbisApi& api;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool infoMade = false;
    bool analysing = false;
    bool streaming = false;

    ~Vorbis() {
        if (streaming) api.ogg_stream_clear(&stream);
        if (analysing) {
            api.vorbis_block_clear(&block);
            api.vorbis_dsp_clear(&dsp);
        }
        if (infoMade) {
            api.vorbis_comment_clear(&comment);
            api.vorbis_info_clear(&info);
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
    const VorbisApi& api = vorbis.api;
    ogg_packet packet;
    ogg_page page;
    while (api.vorbis_analysis_blockout(&vorbis.dsp, &vorbis.block) == 1) {
        if (api.vorbis_analysis(&vorbis.block, nullptr) != 0) return false;
        if (api.vorbis_bitrate_addblock(&vorbis.block) != 0) return false;
        while (api.vorbis_bitrate_flushpacket(&vorbis.dsp, &packet) == 1) {
            if (api.ogg_stream_packetin(&vorbis.stream, &packet) != 0) return false;
            while (api.ogg_stream_pageout(&vorbis.stream, &page) != 0)
                if (!writePage(page, out)) return false;
        }
    }
    return true;
}

}  // namespace

bool vorbisLoads() { return vorbisApi() != nullptr; }

bool writeVorbisFile(SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    if (!vorbisLoads()) return false;
    const VorbisApi& api = *vorbisApi();
    Vorbis vorbis{api, {}, {}, {}, {}, {}, false, false, false};
    api.vorbis_info_init(&vorbis.info);
    api.vorbis_comment_init(&vorbis.comment);
    vorbis.infoMade = true;
    if (api.vorbis_encode_init_vbr(&vorbis.info, 1, samples.sampleRate(), Quality) != 0) return false;
    api.vorbis_comment_add_tag(&vorbis.comment, "TITLE", tags.title.c_str());
    api.vorbis_comment_add_tag(&vorbis.comment, "COMMENT", tags.comment.c_str());
    api.vorbis_comment_add_tag(&vorbis.comment, "ENCODER", EncoderTag);
    if (api.vorbis_analysis_init(&vorbis.dsp, &vorbis.info) != 0) return false;
    api.vorbis_block_init(&vorbis.dsp, &vorbis.block);
    vorbis.analysing = true;
    api.ogg_stream_init(&vorbis.stream, SerialNumber);
    vorbis.streaming = true;

    // The three headers, the first on a page of its own, as Ogg Vorbis asks.
    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    if (api.vorbis_analysis_headerout(&vorbis.dsp, &vorbis.comment, &identification, &comments, &codebooks) != 0)
        return false;
    api.ogg_stream_packetin(&vorbis.stream, &identification);
    api.ogg_stream_packetin(&vorbis.stream, &comments);
    api.ogg_stream_packetin(&vorbis.stream, &codebooks);
    ogg_page page;
    while (api.ogg_stream_flush(&vorbis.stream, &page) != 0)
        if (!writePage(page, out)) return false;

    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        float** buffer = api.vorbis_analysis_buffer(&vorbis.dsp, static_cast<int>(got));
        for (std::size_t n = 0; n < got; ++n) buffer[0][n] = static_cast<float>(block[n]) / 32768.0F;
        if (api.vorbis_analysis_wrote(&vorbis.dsp, static_cast<int>(got)) != 0) return false;
        if (!drain(vorbis, out)) return false;
    }
    // The end of the stream, and its last page.
    if (api.vorbis_analysis_wrote(&vorbis.dsp, 0) != 0 || !drain(vorbis, out)) return false;
    while (api.ogg_stream_flush(&vorbis.stream, &page) != 0)
        if (!writePage(page, out)) return false;
    return out.flush();
}

}  // namespace plor
