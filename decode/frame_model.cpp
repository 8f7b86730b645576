// The frame model built from the baseband and a first reading: the frames'
// sums, and the key-down amplitude and the noise of a block learnt in
// stretches of the recording from the blocks the reading put well inside
// its marks and its gaps.
#include "decode/frame_model.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "decode/envelope.hpp"
#include "base/parts.hpp"

namespace plor::decode {
namespace {

// A block within 0.3 of a unit of an edge of the first reading's spans is
// neither a mark's nor a gap's: a bare threshold's edges wander by about so
// much in noise.
constexpr double EdgeMarginUnits = 0.3;
// A stretch learns its own noise when a tenth of its blocks lie well inside
// gaps, and its own keyed level when a twentieth lie well inside marks;
// else it keeps the whole recording's.
constexpr std::size_t GapBlocksOfAStretch = 10;
constexpr std::size_t MarkBlocksOfAStretch = 20;
// A stretch's keyed level is never taken under a hundredth of the whole
// recording's power (a tenth of its amplitude): a stretch of silence
// between sendings keeps a level a mark could be scored at.
constexpr double MinKeyedShare = 0.01;
// Powers that are never zero, so that no score divides by nothing: far
// under any sample's, even a digital silence's rounding.
constexpr double MinAmplitudePower = 1e-9;
constexpr double MinNoisePower = 1e-12;
// A lag's correlation counts when at least 100 pairs measure it, and when
// it stands five standard errors of white noise's clear of none.
constexpr double MinPairs = 100;
constexpr double ChanceErrors = 5;
// The most lags the noise's growth is measured over: 512 blocks, about half
// a second, longer than any coherent sum (MaxCoherentSeconds).
constexpr std::size_t MaxGrowthLags = 512;

// The noise of the model's sums, as a share of a block's power: 1 for
// white noise, whose blocks are independent. A receiver's narrow filter
// leaves the noise of neighbouring blocks alike, so that a sum of n blocks
// holds up to n times more noise than n white blocks (by the noise's
// correlation rho over lags k: 1 + 2 * sum over k < n of (1 - k/n) rho(k)
// times), and a second station's tone in the gaps does the same for sums
// shorter than its beat's period. Taken as white, the noise's slow swells
// would be evidence of marks. The model's stretches are scored apart, as if
// their noise were independent, so one growth must serve every length: a
// growth that fell with the length would let a mark cut into stretches of
// a frame gain over the same mark summed whole (the decoder made each dah
// a row of frame-long dits), and one that rose would favour a gap's noise
// read as one long mark. So every block's noise is taken at the largest
// growth of any sum up to `lags` blocks: no stretch's noise is then taken as
// less than it is. A lag whose correlation does not stand clear of what
// its count of pairs would show by chance counts none, so white noise
// keeps the growth at 1 and decodes as it always did.
double noiseGrowth(const std::vector<Complex>& blocks, const std::vector<signed char>& inside, std::size_t lags) {
    // About 2^14 of the gaps' blocks are starts in each window of a couple
    // of minutes: a cost near a hundredth of the decoding's, and a chance
    // error of each correlation near 0.008.
    constexpr std::size_t Starts = std::size_t{1} << 14;
    const std::size_t n = std::min(blocks.size(), inside.size());
    const auto gapBlocks =
        static_cast<std::size_t>(std::count(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(n), 0));
    const std::size_t step = std::max<std::size_t>(1, gapBlocks / Starts);
    std::vector<double> power(lags + 1, 0), pairs(lags + 1, 0);
    for (std::size_t b = 0, seen = 0; b < n; ++b) {
        if (inside[b] != 0 || seen++ % step != 0) continue;
        for (std::size_t k = 0; k <= lags && b + k < n; ++k)
            if (inside[b + k] == 0) {
                power[k] += (blocks[b] * std::conj(blocks[b + k])).real();
                ++pairs[k];
            }
    }
    if (pairs[0] == 0 || power[0] <= 0) return 1;
    std::vector<double> rho(lags + 1, 0);
    bool correlated = false;
    for (std::size_t k = 1; k <= lags; ++k) {
        if (pairs[k] < MinPairs) continue;
        const double r = power[k] / pairs[k] / (power[0] / pairs[0]);
        if (std::fabs(r) > ChanceErrors / std::sqrt(pairs[k])) {
            rho[k] = r;
            correlated = true;
        }
    }
    if (!correlated) return 1;
    double most = 1;
    for (std::size_t length = 2; length <= lags; ++length) {
        double growth = 1;
        for (std::size_t k = 1; k < length; ++k)
            growth += 2 * (1 - static_cast<double>(k) / static_cast<double>(length)) * rho[k];
        most = std::max(most, growth);
    }
    return most;
}

}  // namespace

FrameModel buildFrameModel(const Baseband& base, const std::vector<KeySpan>& first, double unitSeconds,
                           double narrowing) {
    const double T = base.blockSeconds;
    const auto frameBlocks = static_cast<std::size_t>(std::max(1.0, std::floor(unitSeconds / FramesPerUnit / T)));
    const double frameSeconds = static_cast<double>(frameBlocks) * T;
    const std::size_t frames = base.blocks.size() / frameBlocks;
    FrameModel model;
    model.frameBlocks = frameBlocks;
    model.sums.assign(frames + 1, Complex(0, 0));
    // Each frame's sum in parts, then their running sum in order.
    inParts(frames, [&](std::size_t from, std::size_t to) {
        for (std::size_t t = from; t < to; ++t) {
            Complex sum(0, 0);
            for (std::size_t k = 0; k < frameBlocks; ++k) sum += base.blocks[t * frameBlocks + k];
            model.sums[t + 1] = sum;
        }
    });
    for (std::size_t t = 0; t < frames; ++t) model.sums[t + 1] += model.sums[t];
    {
        // Each block's power, and whether the first reading has it inside a
        // mark (1), inside a gap (0) or near an edge (-1).
        const std::size_t blocks = frames * frameBlocks;
        std::vector<signed char> inside(blocks, -1);
        const double margin = EdgeMarginUnits * unitSeconds;
        for (const KeySpan& span : first) {
            const double from = span.start + margin, to = span.start + span.length - margin;
            if (to <= from) continue;
            const auto begin = static_cast<std::size_t>(std::max(0.0, from / T));
            const auto end = std::min(blocks, static_cast<std::size_t>(to / T));
            for (std::size_t b = begin; b < end; ++b) inside[b] = span.down ? 1 : 0;
        }
        const std::size_t stretchFrames = std::max<std::size_t>(
            1,
            static_cast<std::size_t>(std::max(MinLevelStretchSeconds, LevelStretchUnits * unitSeconds) / frameSeconds));
        // The power inside the gaps and the marks, part by part, and the
        // parts' sums added in order.
        struct Powers {
            double power[2] = {0, 0};
            std::size_t count[2] = {0, 0};
        };
        std::vector<Powers> parts(partsOf(blocks, PartBlocks));
        inParts(blocks, [&](std::size_t from, std::size_t to) {
            Powers& part = parts[from / PartBlocks];
            for (std::size_t b = from; b < to; ++b)
                if (inside[b] >= 0) {
                    part.power[inside[b]] += std::norm(base.blocks[b]);
                    ++part.count[inside[b]];
                }
        });
        double power[2] = {0, 0};
        std::size_t count[2] = {0, 0};
        for (const Powers& part : parts)
            for (int k = 0; k < 2; ++k) {
                power[k] += part.power[k];
                count[k] += part.count[k];
            }
        const double globalNoise = count[0] > 0 ? power[0] / static_cast<double>(count[0]) : 1;
        const double globalAmplitude =
            std::sqrt(std::max(MinAmplitudePower * globalNoise,
                               (count[1] > 0 ? power[1] / static_cast<double>(count[1]) : 0) - globalNoise));
        model.amplitude.assign(frames + 1, globalAmplitude);
        model.noise.assign(frames + 1, std::max(globalNoise, MinNoisePower));
        // Each stretch's levels stand at its centre, and a frame between
        // two centres takes the straight line between them: levels that
        // jumped at a frame would let a mark pick its levels by where it
        // starts.
        const std::size_t hop = std::max<std::size_t>(1, stretchFrames / 2);
        std::size_t stretches = 0;
        for (std::size_t begin = 0; begin < frames; begin += hop) {
            ++stretches;
            if (begin + stretchFrames >= frames) break;
        }
        // Each stretch on its own, in parts of StretchesAPart.
        constexpr std::size_t StretchesAPart = 64;
        std::vector<double> centres(stretches), amplitudes(stretches), noises(stretches);
        inParts(
            stretches,
            [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    const std::size_t begin = i * hop;
                    const std::size_t end = std::min(frames, begin + stretchFrames);
                    double p[2] = {0, 0};
                    std::size_t c[2] = {0, 0};
                    for (std::size_t b = begin * frameBlocks; b < end * frameBlocks; ++b)
                        if (inside[b] >= 0) {
                            p[inside[b]] += std::norm(base.blocks[b]);
                            ++c[inside[b]];
                        }
                    const double noise = c[0] * GapBlocksOfAStretch >= (end - begin) * frameBlocks
                                             ? p[0] / static_cast<double>(c[0])
                                             : globalNoise;
                    const double keyed = c[1] * MarkBlocksOfAStretch >= (end - begin) * frameBlocks
                                             ? p[1] / static_cast<double>(c[1]) - noise
                                             : globalAmplitude * globalAmplitude;
                    centres[i] = static_cast<double>(begin + end) / 2;
                    amplitudes[i] = std::sqrt(std::max(keyed, MinKeyedShare * globalAmplitude * globalAmplitude));
                    noises[i] = std::max(noise, MinNoisePower);
                }
            },
            StretchesAPart);
        // `at` is the last centre below the frame, or the first.
        inParts(frames + 1, [&](std::size_t from, std::size_t to) {
            const auto below = std::lower_bound(centres.begin(), centres.end(), static_cast<double>(from));
            std::size_t at = below == centres.begin() ? 0 : static_cast<std::size_t>(below - centres.begin()) - 1;
            for (std::size_t t = from; t < to; ++t) {
                const double x = static_cast<double>(t);
                while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
                double share = 0;
                if (at + 1 < centres.size() && x > centres[at])
                    share = (x - centres[at]) / (centres[at + 1] - centres[at]);
                const std::size_t next = std::min(at + 1, centres.size() - 1);
                model.amplitude[t] = amplitudes[at] + share * (amplitudes[next] - amplitudes[at]);
                model.noise[t] = noises[at] + share * (noises[next] - noises[at]);
            }
        });
        // The noise's growth, where the spectrum shows the noise narrowed:
        // white noise has none to measure, and in a fade's trough the first
        // reading misses marks whose faint tone in its gaps would count as
        // noise alike from block to block (fading to 0 dB made it 2.5 to 8).
        const double growth =
            narrowing > NarrowedNoise
                ? noiseGrowth(base.blocks, inside,
                              std::min<std::size_t>(MaxGrowthLags, static_cast<std::size_t>(MaxCoherentSeconds / T)))
                : 1.0;
        for (double& noise : model.noise) noise *= growth;
        // The least amplitude a stretch is scored at: a dit at it still
        // holds MinDitEvidence nats over the noise, so that the noise's
        // own swells seldom reach it; never under MinShare of the level. In
        // deep noise that is the level itself, and the model is as before.
        const double unitBlocks = unitSeconds / T;
        model.least.resize(frames + 1);
        inParts(frames + 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t t = from; t < to; ++t) {
                const double a = model.amplitude[t];
                const double v = std::max(model.noise[t], a * a * QuietestNoiseShare);
                model.least[t] = a * std::clamp(std::sqrt(MinDitEvidence * v / (unitBlocks * a * a)), MinShare, 1.0);
            }
        });
    }
    return model;
}

FrameModel coarsened(const FrameModel& model, std::size_t stride) {
    const std::size_t coarse = (model.sums.size() - 1) / stride;
    FrameModel learning;
    learning.frameBlocks = model.frameBlocks * stride;
    learning.sums.reserve(coarse + 1);
    learning.amplitude.reserve(coarse + 1);
    learning.least.reserve(coarse + 1);
    learning.noise.reserve(coarse + 1);
    for (std::size_t t = 0; t <= coarse; ++t) {
        learning.sums.push_back(model.sums[t * stride]);
        learning.amplitude.push_back(model.amplitude[t * stride]);
        learning.noise.push_back(model.noise[t * stride]);
        learning.least.push_back(model.least[t * stride]);
    }
    return learning;
}

}  // namespace plor::decode
