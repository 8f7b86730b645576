// The band's sound: the fading's gain, the second station's keying and its
// text, the noise, and the scaling that keeps them within 16 bits.
#include "record/band_sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "record/key_timeline.hpp"
#include "record/keyed_tone.hpp"
#include "record/tone_renderer.hpp"
#include "text/morse_timing.hpp"
#include "text/sent_text.hpp"

namespace plor::record {
namespace {

// Rounds to the nearest whole number, halves away from zero, by exact
// truncation, as keyed_tone.cpp does.
int roundToInt(double value) { return value >= 0 ? static_cast<int>(value + 0.5) : -static_cast<int>(0.5 - value); }

constexpr double FullScale = 32767;
constexpr char WordGap = ' ';

// The second station's text, endless: its call, then groups of five.
class QrmText {
public:
    explicit QrmText(std::uint32_t seed) : random_(seed, BandStream::QrmText) {
        std::string call;
        call += letter();
        if (random_.below(2) == 1) call += letter();
        call += figure();
        for (std::uint32_t n = 1 + random_.below(3); n > 0; --n) call += letter();
        pending_ = "CQ CQ CQ DE " + call + ' ' + call + " K ";
    }

    /// The next character, or WordGap between two words.
    char next() {
        if (at_ == pending_.size()) {
            pending_.clear();
            for (int n = 0; n < 5; ++n) pending_ += random_.below(4) == 0 ? figure() : letter();
            pending_ += WordGap;
            at_ = 0;
        }
        return pending_[at_++];
    }

private:
    char letter() { return static_cast<char>('A' + random_.below(26)); }
    char figure() { return static_cast<char>('0' + random_.below(10)); }

    BandRandom random_;
    std::string pending_;
    std::size_t at_ = 0;
};

}  // namespace

// The second station's signal, one sample after another: its text, long
// enough for the whole file, through its own key timeline and renderer.
class QrmKeyer {
public:
    QrmKeyer(const RecordSettings& settings, int toneHz, std::uint64_t samples)
        : text_(textFor(settings, samples)),
          timeline_(text_, settings.speed),
          renderer_(timeline_, KeyedTone(toneHz, settings.sampleRate, settings.riseMs), settings.sampleRate) {
        // It starts anywhere in the first half second: its renderer's own
        // lead-in, less a random part of it.
        BandRandom start(settings.band.seed, BandStream::QrmStart);
        std::uint32_t skip = start.below(static_cast<std::uint32_t>(settings.sampleRate / 2));
        for (; skip > 0; --skip) next();
    }

    /// The signal at the next sample, at most KeyedTone::Amplitude either way;
    /// silence once its text is sent.
    int next() {
        if (at_ == filled_) {
            filled_ = renderer_.read(block_.data(), block_.size());
            at_ = 0;
            if (filled_ == 0) return 0;
        }
        return block_[at_++];
    }

private:
    // Every character lasts at least four units with the gap after it, so
    // this many fill the file at any speed.
    static SentText textFor(const RecordSettings& settings, std::uint64_t samples) {
        const auto seconds = samples / static_cast<std::uint64_t>(settings.sampleRate) + 1;
        const auto unitsPerSecond = static_cast<std::uint64_t>(settings.speed.character) * UnitsPerWord / 60 + 1;
        const std::uint64_t characters = seconds * unitsPerSecond / 4 + 16;
        QrmText source(settings.band.seed);
        std::string text;
        while (text.size() < characters) text += source.next();
        SentText sent;
        (void)sent.add(text);
        return sent;
    }

    SentText text_;
    KeyTimeline timeline_;
    ToneRenderer renderer_;
    std::array<Sample, 4096> block_{};
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
};

BandSound::BandSound(const RecordSettings& settings, std::uint64_t samples)
    : noise_(settings.band.seed, BandStream::Noise), fading_(settings.band.seed, BandStream::Fading) {
    const BandConditions& band = settings.band;
    const double amplitude = KeyedTone::Amplitude;
    if (band.noiseDb) {
        // The noise's power in B, sigma^2 * 2 B / rate, is the tone's, A^2 / 2, over the ratio.
        double ratio = powerRatio(*band.noiseDb);
        noiseSigma_ = amplitude * std::sqrt(settings.sampleRate / (4.0 * NoiseBandwidthHz * ratio));
    }
    if (band.fading.periodSeconds > 0) {
        fadingPeriod_ = std::int64_t{band.fading.periodSeconds} * settings.sampleRate;
        fadingDepth_ = band.fading.depthPercent / 100.0;
        fadingRandom_ = band.fading.random;
        half_ = std::max<std::int64_t>(fadingPeriod_ / 2, 1);
        to_ = fading_.uniform();
    }
    if (band.qrm.offsetHz != 0) {
        qrmGain_ = std::sqrt(powerRatio(band.qrm.levelDb));
        qrm_ = std::make_unique<QrmKeyer>(settings, qrmToneHz(settings.toneHz, band.qrm), samples);
    }
    double largest = amplitude + qrmGain_ * amplitude + noiseSigma_ * BandRandom::GaussianBound;
    if (largest > FullScale) scale_ = FullScale / largest;
}

BandSound::~BandSound() = default;

double BandSound::fadingGain(std::uint64_t sample) {
    if (fadingPeriod_ == 0) return 1;
    if (!fadingRandom_) {
        auto phase = static_cast<std::int64_t>(sample % static_cast<std::uint64_t>(fadingPeriod_));
        return 1 - fadingDepth_ * (1 - turnCosine(phase, fadingPeriod_)) / 2;
    }
    const auto half = static_cast<std::uint64_t>(half_);
    while (sample - knot_ >= half) {
        knot_ += half;
        from_ = to_;
        to_ = fading_.uniform();
    }
    // (1 - cos(pi x)) / 2 rises from 0 to 1 over the half period, flat at both ends.
    double rise = (1 - turnCosine(static_cast<std::int64_t>(sample - knot_), 2 * half_)) / 2;
    return 1 - fadingDepth_ * (from_ + (to_ - from_) * rise);
}

void BandSound::mix(Sample* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++next_) {
        double value = fadingGain(next_) * samples[i];
        if (qrm_) value += qrmGain_ * qrm_->next();
        if (noiseSigma_ > 0) value += noiseSigma_ * noise_.gaussian();
        samples[i] = static_cast<std::int16_t>(roundToInt(scale_ * value));
    }
}

std::size_t BandSoundSource::read(Sample* block, std::size_t capacity) {
    std::size_t filled = signal_.read(block, capacity);
    sound_.mix(block, filled);
    return filled;
}

}  // namespace plor::record
