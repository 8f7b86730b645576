// The tags made from the run, the encoding settled from the settings and
// the table of formats, and the writer the table names.
#include "record/audio_file.hpp"

#include <cstdio>
#include <cstdlib>

#include "record/encoders.hpp"
#include "record/wave_file.hpp"
#include "text/shown_text.hpp"

namespace plor::record {
namespace {

// MPEG audio's bit rates, in kbit/s, each list ending at 0: MPEG-1's
// (32000 Hz and up), MPEG-2's (16000 to 24000 Hz), and those LAME writes
// for MPEG-2.5 (8000 to 12000 Hz), which stop at 64.
constexpr int Mpeg1Kilobits[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int Mpeg2Kilobits[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int Mpeg25Kilobits[] = {8, 16, 24, 32, 40, 48, 56, 64, 0};

// The bit rate of `kilobits` that MPEG audio has at `rate`, or the nearest;
// of two as near, the higher, which keeps more.
int nearestMp3Kilobits(int kilobits, int rate) {
    const int* kilobitsOfRate = rate >= 32000 ? Mpeg1Kilobits : rate >= 16000 ? Mpeg2Kilobits : Mpeg25Kilobits;
    int nearest = 0;
    for (const int* at = kilobitsOfRate; *at != 0; ++at)
        if (nearest == 0 || std::abs(*at - kilobits) <= std::abs(nearest - kilobits)) nearest = *at;
    return nearest;
}

bool writeWave(SampleSource& samples, const Encoding&, const AudioTags&, OutputStream& out) {
    return writeWaveFile(samples, out);
}

bool waveLoads() { return true; }

}  // namespace

const Encoder WaveEncoder = {waveLoads, nullptr, writeWave};

std::uint32_t decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length) {
    const auto* sequence = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    const std::size_t size = utf8Length(sequence[0]);
    length = 1;
    if (sequence[0] < 0x80) return sequence[0];
    if (size == 0 || at + size > bytes.size()) return 0xFFFD;
    std::uint32_t code = sequence[0] & (0x7FU >> size);
    for (std::size_t k = 1; k < size; ++k) {
        if (!continuesUtf8(sequence, k, sequence[k])) return 0xFFFD;
        code = code << 6 | (sequence[k] & 0x3FU);
    }
    length = size;
    return code;
}

std::string validUtf8(std::string_view bytes) {
    std::string valid;
    valid.reserve(bytes.size());
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        if (decodeUtf8(bytes, at, length) == 0xFFFD && length == 1)
            valid += "\xEF\xBF\xBD";
        else
            valid.append(bytes.substr(at, length));
    }
    return valid;
}

std::string titleOfText(std::string_view name) {
    if (name == "-") return "standard input";
    std::string_view::size_type slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    std::string_view::size_type dot = file.rfind('.');
    // A name that is all extension, as `.txt`, keeps it.
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return validUtf8(file);
}

std::string commentOfSettings(const RecordSettings& settings) {
    return std::to_string(settings.speed.overall) + " wpm, characters at " + std::to_string(settings.speed.character) +
           " wpm, " + std::to_string(settings.toneHz) + " Hz";
}

bool encoderLoads(AudioFormat format) {
    const Encoder* encoder = formatHandler(format).encoder;
    return encoder != nullptr && encoder->loads();
}

Encoding chooseEncoding(AudioFormat format, const RecordSettings& settings) {
    const FormatHandler& row = formatHandler(format);
    Encoding encoding;
    encoding.format = format;
    encoding.sampleRate = settings.sampleRateGiven || row.ownRate == 0 ? settings.sampleRate : row.ownRate;
    if (!row.lossy) return encoding;
    // The clean tone peaks at half of full scale, far from clipping however
    // a decoder overshoots; noise or a second station bring the mix up to
    // full scale (band_sound.hpp), and there the lossy formats need room.
    const BandConditions& band = settings.band;
    if (band.noiseDb || band.qrm.offsetHz != 0) encoding.gain = row.gain;
    encoding.kilobits = settings.bitrateKbps.value_or(row.defaultKilobits);
    encoding.vorbisQualityTenths = row.defaultQualityTenths;
    if (format == AudioFormat::Mp3) encoding.kilobits = nearestMp3Kilobits(encoding.kilobits, encoding.sampleRate);
    if (row.encoder != nullptr && row.encoder->settle != nullptr && row.encoder->loads())
        row.encoder->settle(encoding, settings);
    return encoding;
}

std::string describeEncoding(const Encoding& encoding) {
    if (!formatIsLossy(encoding.format)) return "";
    const std::string title = formatTitle(encoding.format);
    if (encoding.format != AudioFormat::Ogg) return title + " at " + std::to_string(encoding.kilobits) + " kbit/s";
    const int tenths = encoding.vorbisQualityTenths;
    char quality[16];
    std::snprintf(quality, sizeof quality, "%s%d.%d", tenths < 0 ? "-" : "", std::abs(tenths) / 10,
                  std::abs(tenths) % 10);
    return title + " at quality " + quality;
}

bool writeAudioFile(const Encoding& encoding, SampleSource& samples, const AudioTags& tags, OutputStream& out) {
    const Encoder* encoder = formatHandler(encoding.format).encoder;
    // Not built: the caller checks encoderLoads first.
    if (encoder == nullptr || !encoder->loads()) return false;
    return encoder->write(samples, encoding, tags, out);
}

}  // namespace plor::record
