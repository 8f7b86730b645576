// The signal-to-noise ratio of a stretch of steady tone, measured the way
// --noise defines it: the tone's power over the noise's power in
// 2500 Hz around the tone, both from one discrete Fourier transform.
//
// The stretch must hold a whole number of the tone's periods and be a power
// of two long, so that the tone falls on one bin and leaks into no other.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/record_frequency.hpp"

namespace plor::test {

inline double measuredSnrDb(const std::vector<std::int16_t>& stretch, int sampleRate, int toneHz,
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
    const double noisePerBin = noiseEnergy / noiseBins;
    const double tone = toneEnergy - noisePerBin * toneBins;  // less the noise under the tone
    const double noiseInBand = noisePerBin * bandwidthHz / binHz;
    return 10 * std::log10(tone / noiseInBand);
}

}  // namespace plor::test
