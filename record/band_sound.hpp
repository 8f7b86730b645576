// What the band does to the keyed signal, sample by sample: fading (QSB),
// a second station (QRM) and white noise, mixed and scaled so that nothing
// clips.
//
// The models:
// - Fading multiplies the signal, not the noise or the QRM, by
//   1 - depth * f(t), t counted from the file's first sample. Periodic
//   fading has f(t) = (1 - cos(2 pi t / period)) / 2: full strength at the
//   start, the weakest (1 - depth) half a period later, and back. Random
//   fading draws f afresh, uniform from 0 to 1, every half period (f = 0 at
//   the start) and passes from one value to the next along a half cosine,
//   so it turns smoothly at each and never leaves 1 - depth to 1.
// - The QRM is another station at tone + offset, at the signal's speeds and
//   with its keying shape, level dB against it, sending a call (CQ CQ CQ DE
//   and a made-up call sign twice, K) and then groups of five letters and
//   figures, drawn from the seed; its first element starts at a random
//   point of the file's first half second, and it keys to the file's end.
// - The noise is white: independent samples of a bounded Gaussian (see
//   band_random.hpp) of variance sigma^2, whose power in NoiseBandwidthHz
//   is sigma^2 * 2 NoiseBandwidthHz / rate. sigma is set so that the tone's
//   power while the key is down, A^2 / 2 for its peak A, is the asked ratio
//   over that.
// Every term is bounded (the tone and the QRM by their peaks, the fading by
// 1, the noise by its bound), so the mix is scaled once, by the largest it
// could be, to 32767: nothing clips, at any seed, and the ratio of signal to
// noise is kept. Without noise or QRM nothing needs scaling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "record/band_conditions.hpp"
#include "record/band_random.hpp"
#include "record/record_settings.hpp"
#include "record/sample_source.hpp"

namespace plor::record {

class QrmKeyer;

class BandSound {
public:
    /// The conditions' sound (noise, fading, QRM, as `settings.band` says)
    /// over a file of `samples` samples.
    BandSound(const RecordSettings& settings, std::uint64_t samples);
    ~BandSound();
    BandSound(const BandSound&) = delete;
    BandSound& operator=(const BandSound&) = delete;

    /// Mixes the next `count` samples of the file in place, each call
    /// continuing where the last stopped: on entry the keyed signal, at most
    /// KeyedTone::Amplitude either way; on exit what is heard.
    void mix(Sample* samples, std::size_t count);

    /// The factor on every term of the mix: 1 when nothing can clip.
    double scale() const { return scale_; }

    /// The noise's standard deviation before scaling, 0 without noise.
    double noiseSigma() const { return noiseSigma_; }

private:
    /// The fading's gain at `sample`, each call at a later sample than the last.
    double fadingGain(std::uint64_t sample);

    BandRandom noise_;
    double noiseSigma_ = 0;
    std::int64_t fadingPeriod_ = 0;  // in samples; 0 without fading
    double fadingDepth_ = 0;
    // Random fading: the half period of samples [knot_, knot_ + half_) goes
    // from f = from_ to f = to_.
    bool fadingRandom_ = false;
    BandRandom fading_;
    std::int64_t half_ = 0;
    std::uint64_t knot_ = 0;
    double from_ = 0;
    double to_ = 0;
    double qrmGain_ = 0;
    std::unique_ptr<QrmKeyer> qrm_;
    double scale_ = 1;
    std::uint64_t next_ = 0;  // the file's sample that the next mix starts at
};

/// The band's sound as a stage after the renderer: the samples of `signal`,
/// mixed.
class BandSoundSource final : public SampleSource {
public:
    /// `signal` must outlive the stage.
    BandSoundSource(SampleSource& signal, const RecordSettings& settings)
        : signal_(signal), sound_(settings, signal.totalSamples()) {}

    int sampleRate() const override { return signal_.sampleRate(); }
    std::uint64_t totalSamples() const override { return signal_.totalSamples(); }
    [[nodiscard]] std::size_t read(Sample* block, std::size_t capacity) override;

private:
    SampleSource& signal_;
    BandSound sound_;
};

}  // namespace plor::record
