// The powers that the signal-to-noise ratio of --noise compares, measured
// from samples: the tone's power while the key is down, and the noise's
// power in 2500 Hz around the tone, from one discrete Fourier transform of a
// stretch of samples.
//
// The stretch must be a power of two long and hold a whole number of the
// tone's periods, so that the tone falls on one bin and leaks into no other.
// In one stretch of tone and noise together, the tone's bins also hold the
// noise under the tone and its cross term with the tone, whose spread falls
// only as the stretch grows; a precise measure renders the noise apart, or
// sums the parts of several stretches before it takes their ratio.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/record_frequency.hpp"

namespace plor::test {

/// Mean-square powers, in squared sample values.
struct SnrParts {
    double tone = 0;
    double noiseInBand = 0;

    SnrParts& operator+=(const SnrParts& other) {
        tone += other.tone;
        noiseInBand += other.noiseInBand;
        return *this;
    }
    double decibels() const { return 10 * std::log10(tone / noiseInBand); }
};

inline SnrParts snrParts(const std::vector<std::int16_t>& stretch, int sampleRate, double toneHz,
                         double bandwidthHz = 2500) {
    const std::size_t n = stretch.size();
    std::vector<std::complex<double>> x(stretch.begin(), stretch.end());
    transform(x);
    const double binHz = static_cast<double>(sampleRate) / static_cast<double>(n);
    // The tone's bin and one either side; the noise in the rest of the band.
    double toneEnergy = 0;
    int toneBins = 0;
    double noiseEnergy = 0;
    int noiseBins = 0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        double distance = std::fabs(static_cast<double>(k) * binHz - toneHz);
        if (distance <= 1.5 * binHz) {
            toneEnergy += std::norm(x[k]);
            ++toneBins;
        } else if (distance <= bandwidthHz / 2) {
            noiseEnergy += std::norm(x[k]);
            ++noiseBins;
        }
    }
    // By Parseval, a real signal's mean square is twice its positive bins'
    // energy over n^2.
    const double toPower = 2 / (static_cast<double>(n) * static_cast<double>(n));
    const double noisePerBin = noiseEnergy / noiseBins;
    SnrParts parts;
    parts.tone = (toneEnergy - noisePerBin * toneBins) * toPower;  // less the noise under the tone
    parts.noiseInBand = noisePerBin * (bandwidthHz / binHz) * toPower;
    return parts;
}

}  // namespace plor::test
