// The share of a recording's energy far from its tone, by a discrete
// Fourier transform (an iterative radix-2 FFT) of all its samples: the
// measure of the clicks that the keying makes.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plor::test {

inline void transform(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    const double pi = std::acos(-1.0);
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k) {
                std::complex<double> even = x[start + k];
                std::complex<double> odd = x[start + k + length / 2] * w;
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

/// The energy more than `distanceHz` from `toneHz`, over the total, in dB.
/// The samples are padded with silence to a power of two; a recording begins
/// and ends in silence, so the padding adds no edge of its own.
inline double energyFarFromToneDb(const std::vector<std::int16_t>& samples, int sampleRate, int toneHz,
                                  double distanceHz) {
    std::size_t n = 1;
    while (n < samples.size()) n <<= 1;
    std::vector<std::complex<double>> x(n);
    for (std::size_t i = 0; i < samples.size(); ++i) x[i] = samples[i];
    transform(x);
    double total = 0;
    double far = 0;
    for (std::size_t k = 0; k < n; ++k) {
        double frequency = static_cast<double>(k < n - k ? k : n - k) * sampleRate / static_cast<double>(n);
        double energy = std::norm(x[k]);
        total += energy;
        if (std::fabs(frequency - toneHz) > distanceHz) far += energy;
    }
    return 10 * std::log10(far / total);
}

}  // namespace plor::test
