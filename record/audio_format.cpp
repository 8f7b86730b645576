// The table of formats: a row a format, with its names, its library, its
// defaults and its writer; every question about a format is answered from
// it, and a new format is a new row and a writer.
#include "record/audio_format.hpp"

#include <cstddef>
#include <iterator>
#include <string>

#include "record/encoders.hpp"
#include "record/record_settings.hpp"

// The build names the writer of each encoded format it holds, as
// `&plor::FlacEncoder`, or `nullptr` for a format it was made without (see
// record/CMakeLists.txt); a compile without them fails here, rather than
// leave a format out unsaid.
#if !defined(PLOR_FLAC_ENCODER) || !defined(PLOR_OGG_ENCODER) || !defined(PLOR_OPUS_ENCODER) || \
    !defined(PLOR_MP3_ENCODER)
#error "the build names no writer for an encoded format"
#endif

namespace plor::record {
namespace {

// MPEG audio's nine rates: MPEG-1's three, then MPEG-2's halves of them,
// then MPEG-2.5's quarters.
constexpr int MpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 0};

// The factors on a lossy format's samples when noise or a second station
// bring the mix up to full scale: each decoder overshoots the samples'
// peaks by its own margin (Opus at 16 kbit/s by up to half, MP3 by a
// quarter, Vorbis by a few hundredths), measured over the band conditions
// by bench/formats_run (docs/recording.md).
constexpr double VorbisGain = 0.85;
constexpr double OpusGain = 0.6;
constexpr double Mp3Gain = 0.7;

// clang-format off
constexpr FormatHandler Table[] = {
    // format           title         names           library         lossy  rate   kbit/s quality  gain        rates      writer
    {AudioFormat::Wav,  "WAV",        {"wav"},        nullptr,        false, 0,     0,     0,       1.0,        nullptr,   &WaveEncoder},
    {AudioFormat::Flac, "FLAC",       {"flac"},       "libFLAC",      false, 0,     0,     0,       1.0,        nullptr,   PLOR_FLAC_ENCODER},
    {AudioFormat::Ogg,  "Ogg Vorbis", {"ogg", "oga"}, "libvorbisenc", true,  0,     0,     100,     VorbisGain, nullptr,   PLOR_OGG_ENCODER},
    {AudioFormat::Opus, "Opus",       {"opus"},       "libopusenc",   true,  0,     16,    0,       OpusGain,   nullptr,   PLOR_OPUS_ENCODER},
    // At 11025 Hz MP3 holds every tone plor makes, and LAME need not
    // resample (which would take it longer than the encoding); at 16
    // kbit/s an outside decoder lost noisy tests that it read at 24.
    {AudioFormat::Mp3,  "MP3",        {"mp3"},        "LAME",         true,  11025, 24,    0,       Mp3Gain,    MpegRates, PLOR_MP3_ENCODER},
};
// clang-format on

constexpr bool inFormatOrder() {
    for (std::size_t k = 0; k < sizeof Table / sizeof Table[0]; ++k)
        if (Table[k].format != AudioFormats[k]) return false;
    return sizeof Table / sizeof Table[0] == sizeof AudioFormats / sizeof AudioFormats[0];
}
static_assert(inFormatOrder(), "the table of formats holds every format, in the enum's order");

// Letters compared without the locale: only ASCII letters fold.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const FormatHandler* handlerNamed(std::string_view name) {
    for (const FormatHandler& row : Table)
        for (const char* known : row.names)
            if (known != nullptr && sameIgnoringCase(name, known)) return &row;
    return nullptr;
}

}  // namespace

const FormatHandler& formatHandler(AudioFormat format) { return Table[static_cast<std::size_t>(format)]; }

const char* formatName(AudioFormat format) { return formatHandler(format).names[0]; }

const char* formatTitle(AudioFormat format) { return formatHandler(format).title; }

bool formatBuilt(AudioFormat format) { return formatHandler(format).encoder != nullptr; }

bool formatIsLossy(AudioFormat format) { return formatHandler(format).lossy; }

int defaultSampleRate(AudioFormat format) {
    const int own = formatHandler(format).ownRate;
    return own != 0 ? own : DefaultSampleRate;
}

// The formats with a bit rate of their own first, from the last row, then
// those with a quality.
std::string describeDefaultBitrates() {
    std::string told;
    const auto add = [&told](const std::string& part) { told += (told.empty() ? "" : ", ") + part; };
    for (std::size_t at = std::size(Table); at-- > 0;)
        if (Table[at].defaultKilobits > 0) add(std::to_string(Table[at].defaultKilobits) + " for " + Table[at].title);
    for (const FormatHandler& row : Table)
        if (row.defaultQualityTenths > 0)
            add(std::string(row.title) + " quality " + std::to_string(row.defaultQualityTenths / 10));
    return told;
}

std::string describeDefaultRates() {
    std::string told = std::to_string(DefaultSampleRate);
    for (const FormatHandler& row : Table)
        if (row.ownRate != 0) told += std::string(", ") + row.title + " " + std::to_string(row.ownRate);
    return told;
}

std::optional<AudioFormat> parseAudioFormat(std::string_view name) {
    const FormatHandler* row = handlerNamed(name);
    if (row == nullptr) return std::nullopt;
    return row->format;
}

AudioFormat formatOfOutput(std::string_view name) {
    // The extension of the last part of the path: a dot in a folder's name
    // is not one, nor is the dot that begins a hidden file's name.
    std::string_view::size_type slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string_view::size_type dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return AudioFormat::Wav;
    const FormatHandler* row = handlerNamed(file.substr(dot + 1));
    return row != nullptr ? row->format : AudioFormat::Wav;
}

bool formatHoldsRate(AudioFormat format, int rate) {
    const int* rates = formatHandler(format).rates;
    if (rates == nullptr) return true;
    for (; *rates != 0; ++rates)
        if (*rates == rate) return true;
    return false;
}

std::string ratesOfFormat(AudioFormat format) {
    std::string list;
    const int* rates = formatHandler(format).rates;
    for (const int* at = rates; at != nullptr && *at != 0; ++at) {
        if (at != rates) list += at[1] == 0 ? " or " : ", ";
        list += std::to_string(*at);
    }
    return list;
}

std::string describeBuiltFormats() {
    std::string built;
    std::string without;
    for (const FormatHandler& row : Table) {
        std::string& list = row.encoder != nullptr ? built : without;
        if (!list.empty()) list += ", ";
        list += row.title;
        // What is missing is said with the library to install.
        if (row.encoder == nullptr) list += std::string(" (") + row.library + ")";
    }
    std::string line = "Records " + built;
    if (!without.empty()) line += "; built without " + without;
    return line + ".\n";
}

}  // namespace plor::record
