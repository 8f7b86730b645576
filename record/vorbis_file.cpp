// The Ogg Vorbis writer, by libvorbisenc and libogg: Vorbis's variable
// bitrate at quality 10, the top of its scale (-1 to 10), unless --bitrate
// asks for the quality whose nominal bit rate is nearest. A tone has little
// to code, so even quality 10 comes to about 10 kbit/s for a test at 13/18
// and 22050 Hz; at quality 1 the coder let the tone's strength dip inside
// a dash far enough that the tests' decoder heard two elements (5 wpm at
// 11025 Hz). The stream's serial number is fixed, so every run gives the
// same bytes.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdlib>
#include <vector>

#include "record/encoders.hpp"

namespace plor::record {
namespace {

// The functions the writer calls, listed once for each of its three
// libraries.
#define VORBISENC_FUNCTIONS(X) X(vorbis_encode_init_vbr)
#define VORBIS_FUNCTIONS(X)      \
    X(vorbis_info_init)          \
    X(vorbis_info_clear)         \
    X(vorbis_comment_init)       \
    X(vorbis_comment_clear)      \
    X(vorbis_comment_add_tag)    \
    X(vorbis_analysis_init)      \
    X(vorbis_block_init)         \
    X(vorbis_block_clear)        \
    X(vorbis_dsp_clear)          \
    X(vorbis_analysis_headerout) \
    X(vorbis_analysis_buffer)    \
    X(vorbis_analysis_wrote)     \
    X(vorbis_analysis_blockout)  \
    X(vorbis_analysis)           \
    X(vorbis_bitrate_addblock)   \
    X(vorbis_bitrate_flushpacket)
#define OGG_FUNCTIONS(X)   \
    X(ogg_stream_init)     \
    X(ogg_stream_clear)    \
    X(ogg_stream_packetin) \
    X(ogg_stream_pageout)  \
    X(ogg_stream_flush)

struct VorbisApi {
    VORBISENC_FUNCTIONS(PLOR_DECLARE_FUNCTION)
    VORBIS_FUNCTIONS(PLOR_DECLARE_FUNCTION)
    OGG_FUNCTIONS(PLOR_DECLARE_FUNCTION)
};

// Found in the libraries when Ogg Vorbis is first asked for.
const VorbisApi* vorbisApi() {
    static const SharedLibrary vorbisenc(PLOR_VORBISENC_SONAME);
    static const SharedLibrary vorbis(PLOR_VORBIS_SONAME);
    static const SharedLibrary ogg(PLOR_OGG_SONAME);
    static const VorbisApi* const api = bindFunctions<VorbisApi>([](VorbisApi& functions, FunctionBinder& bind) {
        bind.from(vorbisenc);
        VORBISENC_FUNCTIONS(PLOR_BIND)
        bind.from(vorbis);
        VORBIS_FUNCTIONS(PLOR_BIND)
        bind.from(ogg);
        OGG_FUNCTIONS(PLOR_BIND)
    });
    return api;
}

constexpr int SerialNumber = 0x706C6F72;  // "plor"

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

bool vorbisLoads() { return vorbisApi() != nullptr; }

// libvorbis's quality is a float from -0.1 to 1; plor counts it in tenths
// of Vorbis's own scale, -1 to 10, as oggenc's -q does.
float libraryQuality(int tenths) { return static_cast<float>(tenths) / 100.0F; }

// The bit rate libvorbis names for a mono stream at `rate` and `tenths`, in
// bit/s; 0 when it names none (above 48 kHz it has no estimate).
long nominalBitrate(const VorbisApi& api, int rate, int tenths) {
    vorbis_info info;
    api.vorbis_info_init(&info);
    const long nominal =
        api.vorbis_encode_init_vbr(&info, 1, rate, libraryQuality(tenths)) == 0 ? info.bitrate_nominal : 0;
    api.vorbis_info_clear(&info);
    return nominal > 0 ? nominal : 0;
}

// A bit rate asked for becomes the quality whose nominal bit rate at the
// recording's rate is nearest (the higher of two as near); where the
// library names none, the default quality stays.
void settleVorbis(Encoding& encoding, const RecordSettings& settings) {
    const int asked = encoding.kilobits;
    encoding.kilobits = 0;
    if (!settings.bitrateKbps) return;
    const VorbisApi& api = *vorbisApi();
    long nearest = -1;
    for (int tenths = -10; tenths <= 100; ++tenths) {
        const long nominal = nominalBitrate(api, encoding.sampleRate, tenths);
        if (nominal == 0) continue;
        const long distance = std::labs(nominal - 1000L * asked);
        if (nearest < 0 || distance <= nearest) {
            nearest = distance;
            encoding.vorbisQualityTenths = tenths;
        }
    }
}

bool writeVorbisFile(SampleSource& samples, const Encoding& encoding, const AudioTags& tags, OutputStream& out) {
    const VorbisApi& api = *vorbisApi();
    Vorbis vorbis{api, {}, {}, {}, {}, {}, false, false, false};
    api.vorbis_info_init(&vorbis.info);
    api.vorbis_comment_init(&vorbis.comment);
    vorbis.infoMade = true;
    if (api.vorbis_encode_init_vbr(&vorbis.info, 1, samples.sampleRate(),
                                   libraryQuality(encoding.vorbisQualityTenths)) != 0)
        return false;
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

    const float scale = static_cast<float>(encoding.gain) / 32768.0F;
    std::vector<Sample> block(EncoderBlockSamples);
    while (std::size_t got = samples.read(block.data(), block.size())) {
        float** buffer = api.vorbis_analysis_buffer(&vorbis.dsp, static_cast<int>(got));
        for (std::size_t n = 0; n < got; ++n) buffer[0][n] = static_cast<float>(block[n]) * scale;
        if (api.vorbis_analysis_wrote(&vorbis.dsp, static_cast<int>(got)) != 0) return false;
        if (!drain(vorbis, out)) return false;
    }
    // The end of the stream, and its last page.
    if (api.vorbis_analysis_wrote(&vorbis.dsp, 0) != 0 || !drain(vorbis, out)) return false;
    while (api.ogg_stream_flush(&vorbis.stream, &page) != 0)
        if (!writePage(page, out)) return false;
    return out.flush();
}

}  // namespace

const Encoder VorbisEncoder = {vorbisLoads, settleVorbis, writeVorbisFile};

}  // namespace plor::record
