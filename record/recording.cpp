// The recording: a timeline, a renderer and a container, in that order.
#include "record/recording.hpp"

#include "record/band_chain.hpp"
#include "record/key_timeline.hpp"
#include "record/wave_file.hpp"

namespace plor::record {
namespace {

// The least data of a recording of n sent characters, at the settings that
// make the smallest file: each character lasts at least one unit and every
// gap between two at least one (the gap inside a prosign), and at least
// every eighth gap ends a prosign of seven letters and lasts three units or
// more. The shortest unit is 1.2 / MaxWpm seconds, at the lowest rate
// MinSampleRate / 50 samples; the silence at the ends is at least a second.
// Rounding loses less than a sample.
constexpr std::uint64_t leastDataBytes(std::uint64_t characters) {
    std::uint64_t samplesPerUnit = MinSampleRate / 50;
    std::uint64_t gaps = characters - 1;
    std::uint64_t units = characters + gaps + 2 * (gaps / MaxProsignLetters);
    return WaveBytesPerSample * (units * samplesPerUnit + MinSampleRate - 1);
}
static_assert(MinSampleRate % 50 == 0 && MaxWpm == 60, "leastDataBytes assumes a whole unit of samples");
static_assert(leastDataBytes(MaxRecordedCharacters + 1) > MaxWaveDataBytes,
              "a text that is not kept whole must be too long to record");

}  // namespace

AudioFormat chosenFormat(const RecordSettings& settings, const char* outputName) {
    if (settings.format) return *settings.format;
    return outputName != nullptr ? formatOfOutput(outputName) : AudioFormat::Wav;
}

int recordingRate(const RecordSettings& settings, AudioFormat format) {
    return chooseEncoding(format, settings).sampleRate;
}

RecordCheck checkRecording(const SentText& text, const RecordSettings& settings, AudioFormat format) {
    // Only WAV holds its length in a 32-bit field; the others take any
    // length the record job keeps.
    if (format != AudioFormat::Wav) return text.tooLong() ? RecordCheck::TooManyCharacters : RecordCheck::Fits;
    if (text.tooLong()) return RecordCheck::PastWaveLimit;
    BandChain chain(text, settings, settings.sampleRate);
    return fitsWaveFile(chain.samples().totalSamples()) ? RecordCheck::Fits : RecordCheck::PastWaveLimit;
}

double sendingMinutes(const SentText& text, Speed speed) { return KeyTimeline(text, speed).sendingMinutes(); }

double sendingMinutes(const SentText& text, const RecordSettings& settings) {
    return BandKeying(text, settings).sendingMinutes();
}

DecimalText sendingMinutesText(const SentText& text, const RecordSettings& settings) {
    return BandKeying(text, settings).sendingMinutesText();
}

bool writeRecording(const SentText& text, const RecordSettings& settings, const Encoding& encoding,
                    const AudioTags& tags, OutputStream& out) {
    if (checkRecording(text, settings, encoding.format) != RecordCheck::Fits) return false;
    BandChain chain(text, settings, encoding.sampleRate);
    return writeAudioFile(encoding, chain.samples(), tags, out);
}

bool writeRecording(const SentText& text, const RecordSettings& settings, AudioFormat format, const AudioTags& tags,
                    OutputStream& out) {
    return writeRecording(text, settings, chooseEncoding(format, settings), tags, out);
}

}  // namespace plor::record
