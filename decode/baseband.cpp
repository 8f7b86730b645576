// The baseband: the samples mixed down at the pitch (in quadrature) and
// summed in blocks of about a millisecond.
#include <algorithm>
#include <cmath>

#include "decode/envelope.hpp"
#include "base/parts.hpp"

namespace plor::decode {

// The samples mixed down at `hz` and summed in blocks of `size` samples.
Baseband mixDown(const Audio& audio, double hz) {
    Baseband base;
    // About a millisecond, and a whole number of the image's cycles: the
    // mixing also makes a tone at twice the pitch, which a block summed over
    // whole cycles of it cancels, where it would turn the phase.
    const double imageCycle = audio.sampleRate / (2 * hz);
    const double cycles = std::max(1.0, std::round(2 * hz / 1000));
    const auto size = static_cast<std::size_t>(std::max(1L, std::lround(cycles * imageCycle)));
    base.blockSeconds = static_cast<double>(size) / audio.sampleRate;
    const double cycle = hz / audio.sampleRate;  // turns a sample
    std::vector<float> cosines(size), sines(size);
    for (std::size_t k = 0; k < size; ++k) {
        const double angle = 2 * Pi * cycle * static_cast<double>(k);
        cosines[k] = static_cast<float>(std::cos(angle));
        sines[k] = static_cast<float>(-std::sin(angle));
    }
    const std::size_t count = audio.size() / size;
    base.blocks.resize(count);
    const std::int16_t* samples = audio.data();
    const Complex step = std::polar(1.0, -2 * Pi * std::fmod(cycle * static_cast<double>(size), 1.0));
    // Four blocks are summed at once, each in sums of its own: every
    // block's sum is the very sum of that block alone, sample after sample,
    // but the additions of the four do not wait on each other, where one
    // block's alone wait on the one before at every sample.
    std::vector<Complex>& blocks = base.blocks;
    inParts(count, [&](std::size_t begin, std::size_t end) {
        std::size_t b = begin;
        for (; b + 4 <= end; b += 4) {
            const std::int16_t* x0 = samples + b * size;
            const std::int16_t* x1 = x0 + size;
            const std::int16_t* x2 = x1 + size;
            const std::int16_t* x3 = x2 + size;
            float re0 = 0, im0 = 0, re1 = 0, im1 = 0, re2 = 0, im2 = 0, re3 = 0, im3 = 0;
            for (std::size_t k = 0; k < size; ++k) {
                const float c = cosines[k], s = sines[k];
                re0 += static_cast<float>(x0[k]) * c;
                im0 += static_cast<float>(x0[k]) * s;
                re1 += static_cast<float>(x1[k]) * c;
                im1 += static_cast<float>(x1[k]) * s;
                re2 += static_cast<float>(x2[k]) * c;
                im2 += static_cast<float>(x2[k]) * s;
                re3 += static_cast<float>(x3[k]) * c;
                im3 += static_cast<float>(x3[k]) * s;
            }
            blocks[b] = Complex(re0, im0);
            blocks[b + 1] = Complex(re1, im1);
            blocks[b + 2] = Complex(re2, im2);
            blocks[b + 3] = Complex(re3, im3);
        }
        for (; b < end; ++b) {
            const std::int16_t* x = samples + b * size;
            float re = 0, im = 0;
            for (std::size_t k = 0; k < size; ++k) {
                re += static_cast<float>(x[k]) * cosines[k];
                im += static_cast<float>(x[k]) * sines[k];
            }
            blocks[b] = Complex(re, im);
        }
        // Each block's start is turned back to the common phase by a phasor
        // that turns a block's worth each block, set afresh from the sine and
        // cosine now and then so that its rounding never builds up.
        Complex back(1, 0);
        for (b = begin; b < end; ++b) {
            if (b % PhasorRenewal == 0)
                back = std::polar(1.0, -2 * Pi * std::fmod(cycle * static_cast<double>(b * size), 1.0));
            blocks[b] *= back;
            back *= step;
        }
    });
    return base;
}

}  // namespace plor::decode
