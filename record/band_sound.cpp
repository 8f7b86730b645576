// The band's sound: the fading's gain, the second station's keying and its
// text, the noise, and the scaling that keeps them within 16 bits.
#include "record/band_sound.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "record/keyed_tone.hpp"
#include "record/morse_timing.hpp"
#include "text/morse_code.hpp"

namespace plor {
namespace {

// Rounds to the nearest whole number, halves away from zero, by exact
// truncation, as keyed_tone.cpp does.
int roundToInt(double value) {
    return value >= 0 ? static_cast<int>(value + 0.5) : -static_cast<int>(0.5 - value);
}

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

// The second station's signal, one sample after another: the elements of its
// text at the samples its own timing gives, each length rendered once.
class QrmKeyer {
public:
    QrmKeyer(const RecordSettings& settings, int toneHz)
        : text_(settings.band.seed),
          timing_(settings.speed, settings.sampleRate),
          tone_(toneHz, settings.sampleRate, settings.riseMs) {
        BandRandom start(settings.band.seed, BandStream::QrmStart);
        origin_ = start.below(static_cast<std::uint32_t>(settings.sampleRate));
        nextElement();
    }

    /// The signal at the next sample, at most KeyedTone::Amplitude either way.
    int next() {
        while (sample_ >= end_) nextElement();
        std::uint64_t n = sample_++;
        return n < start_ ? 0 : elements_[element_][static_cast<std::size_t>(n - start_)];
    }

private:
    // Moves to the next element of the text: its first sample and the one
    // after its last.
    void nextElement() {
        if (elementIndex_ == code_.length) {
            int gap = CharacterGapSteps;
            char symbol = text_.next();
            for (; symbol == WordGap; symbol = text_.next()) gap = WordGapSteps;
            if (started_) at_.gapSteps += gap;
            started_ = true;
            code_ = morseCode(static_cast<unsigned char>(symbol));
            elementIndex_ = 0;
        }
        if (elementIndex_ > 0) at_.units += 1;
        start_ = origin_ + timing_.sampleAt(at_);
        at_.units += code_.isDash(elementIndex_) ? DashUnits : DotUnits;
        end_ = origin_ + timing_.sampleAt(at_);
        ++elementIndex_;
        element_ = rendered(static_cast<std::size_t>(end_ - start_));
    }

    // The index in elements_ of the samples of an element of `length`: only
    // a dot's and a dash's lengths, each rounded either way, ever occur.
    std::size_t rendered(std::size_t length) {
        for (std::size_t at = 0; at < elements_.size(); ++at)
            if (elements_[at].size() == length) return at;
        std::vector<unsigned char> bytes(2 * length);
        tone_.render(length, bytes.data());
        std::vector<std::int16_t>& element = elements_.emplace_back(length);
        for (std::size_t n = 0; n < length; ++n)
            element[n] = static_cast<std::int16_t>(bytes[2 * n] | (bytes[2 * n + 1] << 8));
        return elements_.size() - 1;
    }

    QrmText text_;
    MorseTiming timing_;
    KeyedTone tone_;
    std::uint64_t origin_ = 0;
    SendingPosition at_;
    MorseCode code_;
    int elementIndex_ = 0;
    bool started_ = false;
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t sample_ = 0;
    std::size_t element_ = 0;  // the present element's samples in elements_
    std::vector<std::vector<std::int16_t>> elements_;
};

BandSound::BandSound(const RecordSettings& settings) : noise_(settings.band.seed, BandStream::Noise) {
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
    }
    if (band.qrm.offsetHz != 0) {
        qrmGain_ = std::sqrt(powerRatio(band.qrm.levelDb));
        qrm_ = std::make_unique<QrmKeyer>(settings, qrmToneHz(settings.toneHz, band.qrm));
    }
    double largest = amplitude + qrmGain_ * amplitude + noiseSigma_ * BandRandom::GaussianBound;
    if (largest > FullScale) scale_ = FullScale / largest;
}

BandSound::~BandSound() = default;

double BandSound::fadingGain(std::uint64_t sample) const {
    if (fadingPeriod_ == 0) return 1;
    auto phase = static_cast<std::int64_t>(sample % static_cast<std::uint64_t>(fadingPeriod_));
    return 1 - fadingDepth_ * (1 - turnCosine(phase, fadingPeriod_)) / 2;
}

void BandSound::mix(std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++next_) {
        double value = fadingGain(next_) * samples[i];
        if (qrm_) value += qrmGain_ * qrm_->next();
        if (noiseSigma_ > 0) value += noiseSigma_ * noise_.gaussian();
        samples[i] = static_cast<std::int16_t>(roundToInt(scale_ * value));
    }
}

}  // namespace plor
