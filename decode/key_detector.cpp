// The key detector: pitch, baseband, envelope, the two levels and the key
// states decided under their duration priors.
#include "decode/key_detector.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>

#include "decode/morse_reader.hpp"

namespace plor::decode {
namespace {

using Complex = std::complex<double>;
constexpr double Pi = 3.14159265358979323846;

// ---- pitch ----

// An in-place radix-2 FFT of a power-of-two length.
void fft(std::vector<Complex>& data) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * Pi / static_cast<double>(length);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            Complex turn(1, 0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex a = data[start + k];
                const Complex b = data[start + k + length / 2] * turn;
                data[start + k] = a + b;
                data[start + k + length / 2] = a - b;
                turn *= step;
            }
        }
    }
}

// The most segments of the spectrum averaged: spread over the whole
// recording, they see its tone however little of it is keyed.
constexpr std::size_t MostSpectrumSegments = 512;

struct Pitch {
    double hz = 0;
    /// The peak's power over the band's median power, and the least a tone
    /// needs at this many segments to stand clear of the noise's own peaks.
    double prominence = 0;
    double needed = 0;
    double binHz = 0;
};

Pitch findPitch(const Audio& audio, std::optional<int> toneHz) {
    std::size_t size = 256;
    while (static_cast<double>(size) < audio.sampleRate / 5.0) size <<= 1;
    const std::size_t total = audio.samples.size();
    while (size > 64 && size > total) size >>= 1;
    Pitch pitch;
    if (total < size) return pitch;
    const std::size_t available = total / size;
    const std::size_t segments = std::min(available * 2 - 1, MostSpectrumSegments);
    std::vector<double> power(size / 2, 0);
    std::vector<double> window(size);
    for (std::size_t k = 0; k < size; ++k)
        window[k] = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(k) / static_cast<double>(size));
    std::vector<Complex> data(size);
    for (std::size_t s = 0; s < segments; ++s) {
        const std::size_t start = segments == 1 ? 0 : (total - size) * s / (segments - 1);
        for (std::size_t k = 0; k < size; ++k) data[k] = Complex(audio.samples[start + k] * window[k], 0);
        fft(data);
        for (std::size_t k = 0; k < size / 2; ++k) power[k] += std::norm(data[k]);
    }
    const double binHz = static_cast<double>(audio.sampleRate) / static_cast<double>(size);
    double low = LowestSearchedHz, high = HighestSearchedHz;
    if (toneHz) {
        low = *toneHz - 50.0;
        high = *toneHz + 50.0;
    }
    high = std::min(high, audio.sampleRate / 2.0 - 2 * binHz);
    const auto lowBin = static_cast<std::size_t>(std::max(2.0, std::ceil(low / binHz)));
    const auto highBin = static_cast<std::size_t>(std::max(0.0, std::floor(high / binHz)));
    if (highBin <= lowBin + 2) return pitch;
    std::size_t peak = lowBin;
    for (std::size_t k = lowBin; k <= highBin; ++k)
        if (power[k] > power[peak]) peak = k;
    // The peak between bins, from the parabola through the logs of three.
    const double a = std::log(power[peak - 1] + 1e-30), b = std::log(power[peak] + 1e-30),
                 c = std::log(power[peak + 1] + 1e-30);
    const double denominator = a - 2 * b + c;
    const double offset = denominator < 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0;
    pitch.hz = (static_cast<double>(peak) + offset) * binHz;
    pitch.binHz = binHz;
    // The band's median, over the searched band widened to 200-1500 Hz.
    const auto medianLow = static_cast<std::size_t>(std::max(2.0, LowestSearchedHz / binHz));
    const auto medianHigh = std::max(medianLow + 3, std::min(power.size() - 1,
                                                            static_cast<std::size_t>(HighestSearchedHz / binHz)));
    std::vector<double> band(power.begin() + static_cast<std::ptrdiff_t>(medianLow),
                             power.begin() + static_cast<std::ptrdiff_t>(medianHigh));
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    const double median = band[band.size() / 2];
    const double peakPower = power[peak - 1] + power[peak] + power[peak + 1];
    pitch.prominence = median > 0 ? peakPower / (3 * median) : (peakPower > 0 ? HUGE_VAL : 0);
    pitch.needed = 2.0 + 12.0 / std::sqrt(static_cast<double>(segments));
    return pitch;
}

// ---- baseband ----

struct Baseband {
    std::vector<Complex> blocks;
    double blockSeconds = 0;
};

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
    const std::size_t count = audio.samples.size() / size;
    base.blocks.resize(count);
    const std::int16_t* samples = audio.samples.data();
    for (std::size_t b = 0; b < count; ++b) {
        float re = 0, im = 0;
        const std::int16_t* x = samples + b * size;
        for (std::size_t k = 0; k < size; ++k) {
            re += static_cast<float>(x[k]) * cosines[k];
            im += static_cast<float>(x[k]) * sines[k];
        }
        // The block's start turned back to the common phase.
        const double turns = std::fmod(cycle * static_cast<double>(b * size), 1.0);
        base.blocks[b] = Complex(re, im) * std::polar(1.0, -2 * Pi * turns);
    }
    return base;
}

// The pitch's error, from the phase the baseband turns through in `lag`
// blocks where it is loud, taken out of the baseband.
void refinePitch(Baseband& base, double& hz, std::size_t lag, double most) {
    const std::vector<Complex>& z = base.blocks;
    if (z.size() <= lag) return;
    Complex turn(0, 0);
    for (std::size_t b = lag; b < z.size(); ++b) turn += z[b] * std::conj(z[b - lag]);
    if (std::abs(turn) == 0) return;
    const double error = std::arg(turn) / (2 * Pi * base.blockSeconds * static_cast<double>(lag));
    // A louder station beside the tone pulls the phase its way: the pitch
    // moves only within the spectrum's own resolution.
    if (std::fabs(error) > most) return;
    hz += error;
    for (std::size_t b = 0; b < z.size(); ++b)
        base.blocks[b] *= std::polar(1.0, -2 * Pi * std::fmod(error * base.blockSeconds * static_cast<double>(b), 1.0));
}

// ---- envelope and levels ----

// The magnitude of the baseband summed over `length` blocks centred on each
// block: the matched filter of an element that long.
std::vector<double> envelope(const Baseband& base, std::size_t length) {
    const std::vector<Complex>& z = base.blocks;
    const std::size_t n = z.size();
    std::vector<Complex> sum(n + 1);
    for (std::size_t b = 0; b < n; ++b) sum[b + 1] = sum[b] + z[b];
    std::vector<double> out(n);
    const std::size_t half = length / 2;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t begin = b >= half ? b - half : 0;
        const std::size_t end = std::min(n, begin + length);
        out[b] = std::sqrt(std::norm(sum[end] - sum[begin])) / static_cast<double>(length);
    }
    return out;
}

struct Levels {
    double low = 0;
    double high = 0;
    double lowSpread = 0;
    double highSpread = 0;
};

// Two means of the values by Lloyd's iterations, from a low and a high
// percentile, with each class's spread.
Levels twoLevels(const double* values, std::size_t n, Levels start) {
    Levels levels = start;
    for (int round = 0; round < 20; ++round) {
        const double middle = (levels.low + levels.high) / 2;
        double lowSum = 0, highSum = 0, lowSquares = 0, highSquares = 0;
        std::size_t lowCount = 0, highCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = values[i];
            if (v < middle) {
                lowSum += v;
                lowSquares += v * v;
                ++lowCount;
            } else {
                highSum += v;
                highSquares += v * v;
                ++highCount;
            }
        }
        if (lowCount == 0 || highCount == 0) break;
        levels.low = lowSum / static_cast<double>(lowCount);
        levels.high = highSum / static_cast<double>(highCount);
        levels.lowSpread = std::sqrt(std::max(0.0, lowSquares / static_cast<double>(lowCount) - levels.low * levels.low));
        levels.highSpread = std::sqrt(std::max(0.0, highSquares / static_cast<double>(highCount) - levels.high * levels.high));
    }
    return levels;
}

Levels globalLevels(const std::vector<double>& values) {
    std::vector<double> sorted(values);
    Levels start;
    const auto low = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 5);
    std::nth_element(sorted.begin(), low, sorted.end());
    start.low = *low;
    const auto high = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() - 1 - sorted.size() / 50);
    std::nth_element(low, high, sorted.end());
    start.high = *high;
    return twoLevels(values.data(), values.size(), start);
}

// The levels learnt in stretches of the recording, so that fading moves
// them, as a midpoint a block; a stretch with too few blocks keyed keeps
// the whole recording's levels.
std::vector<double> localMidpoints(const std::vector<double>& values, const Levels& global, std::size_t stretch) {
    const std::size_t n = values.size();
    std::vector<double> middle(n, (global.low + global.high) / 2);
    if (n < 2 * stretch) return middle;
    const std::size_t hop = stretch / 2;
    std::vector<double> centres, midpoints;
    for (std::size_t begin = 0; begin + stretch <= n; begin += hop) {
        const Levels local = twoLevels(values.data() + begin, stretch, global);
        std::size_t keyed = 0;
        const double split = (local.low + local.high) / 2;
        for (std::size_t i = begin; i < begin + stretch; ++i) keyed += values[i] >= split ? 1U : 0U;
        const bool trusted = keyed * 20 >= stretch && local.high > 2 * local.low &&
                             local.high > 0.3 * global.high;
        centres.push_back(static_cast<double>(begin) + static_cast<double>(stretch) / 2);
        midpoints.push_back(trusted ? split : (global.low + global.high) / 2);
    }
    for (std::size_t b = 0, at = 0; b < n; ++b) {
        const double x = static_cast<double>(b);
        while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
        if (x <= centres.front()) middle[b] = midpoints.front();
        else if (at + 1 >= centres.size()) middle[b] = midpoints.back();
        else {
            const double t = (x - centres[at]) / (centres[at + 1] - centres[at]);
            middle[b] = midpoints[at] + t * (midpoints[at + 1] - midpoints[at]);
        }
    }
    return middle;
}

// The timeline of a bare threshold at the midpoints: the first reading,
// whose dits, dahs and gaps give the model its priors.
std::vector<KeySpan> thresholdTimeline(const std::vector<double>& values, const std::vector<double>& middle,
                                       double blockSeconds, double shortest) {
    std::vector<KeySpan> timeline;
    std::size_t start = 0;
    bool down = values.empty() ? false : values[0] >= middle[0];
    for (std::size_t b = 1; b <= values.size(); ++b) {
        const bool now = b < values.size() ? values[b] >= middle[b] : !down;
        if (now == down) continue;
        timeline.push_back(KeySpan{static_cast<double>(start) * blockSeconds,
                                   static_cast<double>(b - start) * blockSeconds, down});
        start = b;
        down = now;
    }
    // A span shorter than half the filter is a blip of noise or a dip: it
    // is joined to the spans either side.
    std::vector<KeySpan> joined;
    for (const KeySpan& span : timeline) {
        if (!joined.empty() && (span.length < shortest || joined.back().down == span.down)) {
            joined.back().length = span.start + span.length - joined.back().start;
            continue;
        }
        if (!joined.empty() && joined.back().length < shortest && joined.size() >= 2) {
            // The short one before is taken into the one before it.
            const KeySpan shortSpan = joined.back();
            joined.pop_back();
            joined.back().length = shortSpan.start + shortSpan.length - joined.back().start;
            if (joined.back().down == span.down) {
                joined.back().length = span.start + span.length - joined.back().start;
                continue;
            }
        }
        joined.push_back(span);
    }
    return joined;
}

// ---- the key's states under duration priors ----

// Log densities of durations in units, tabulated in steps of 1/Resolution
// unit: a mixture of log-normal peaks at the lengths learnt, over a floor
// that lets any length through at a price.
constexpr double Resolution = 50;

// The spreads of the priors' peaks on a log scale: about the spread of a
// hand's elements and gaps, narrower than a third of the way from one kind
// to the next.
constexpr double MarkSpread = 0.15;
constexpr double GapSpread = 0.15;

struct DurationPrior {
    std::vector<double> logDensity;  // by round(units * Resolution)
    double tail = 0;                 // beyond the table

    double at(double units) const {
        const auto index = static_cast<std::size_t>(units * Resolution + 0.5);  // units >= 0
        return index < logDensity.size() ? logDensity[index] : tail;
    }
};

struct Peak {
    double units;
    double weight;
};

DurationPrior makePrior(const std::vector<Peak>& peaks, double spread, double most, double floor, double tail) {
    DurationPrior prior;
    prior.logDensity.resize(static_cast<std::size_t>(most * Resolution) + 1);
    for (std::size_t i = 0; i < prior.logDensity.size(); ++i) {
        const double units = std::max(static_cast<double>(i) / Resolution, 0.5 / Resolution);
        double density = floor;
        for (const Peak& peak : peaks) {
            const double z = (std::log(units) - std::log(peak.units)) / spread;
            density += peak.weight * std::exp(-0.5 * z * z) / (spread * std::sqrt(2 * Pi) * units);
        }
        prior.logDensity[i] = std::log(density);
    }
    prior.tail = tail;
    return prior;
}

// log I0(x), the Bessel function's log, within 1e-3 from its two ends.
double logBesselI0(double x) {
    if (x < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return std::log(1 + y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813))))));
    }
    // log(1 + 1/8x) by its series, within 1e-5 from 3.75 on.
    const double y = 1 / (8 * x);
    return x - 0.5 * std::log(2 * Pi * x) + y - 0.5 * y * y;
}

// What the segmentation knows of each frame: the baseband summed over it,
// and the local key-down amplitude and noise variance of a block.
struct FrameModel {
    std::vector<Complex> sums;   // prefix sums: sums[t] is frames [0, t)
    std::vector<double> amplitude;
    std::vector<double> noise;
    std::size_t frameBlocks = 1;
};

// What a mark costs beyond its prior: the model counts no characters, and
// without it a blip of noise that splits the gap between two characters into
// two gaps inside one would cost nothing but its length's prior.
constexpr double MarkPenalty = 5;

// The frames of a unit the key's states are decided on: the edges of the
// marks to a tenth of a unit, the speeds from the averages of many.
constexpr double FramesPerUnit = 10;

// The units of a mark summed coherently.
constexpr double CoherentUnits = 1.5;

// The log-likelihood ratio of a mark over frames [s, t) against a gap: the
// tone of the local amplitude summed coherently over each stretch of about
// a unit of the mark (of any phase: the matched filter of that stretch),
// and the stretches' evidence added. Longer coherent sums would gain little
// and lose much to a pitch a fraction of a hertz off, or a drifting one.
// The evidence of the stretch [from, to), which lies in one cell of the grid.
double stretchEvidence(const FrameModel& model, std::size_t from, std::size_t to) {
    const std::size_t middle = (from + to) / 2;
    // A recording without noise has gaps of digital silence: its noise is
    // taken as no less than 40 dB under the tone a block, or the evidence of
    // a codec's slightest ripple would outweigh every prior.
    const double a = model.amplitude[middle];
    const double v = std::max(model.noise[middle], a * a * 1e-4);
    const double blocks = static_cast<double>((to - from) * model.frameBlocks);
    return -blocks * a * a / v + logBesselI0(2 * a / v * std::sqrt(std::norm(model.sums[to] - model.sums[from])));
}

// The stretches stand on a fixed grid of `chunk` frames, each with its own
// levels, so that a mark's evidence is the sum of its stretches' wherever
// it starts; the whole cells' evidence is summed once, ahead.
struct GridEvidence {
    std::size_t chunk = 1;
    std::vector<double> wholeCells;  // prefix sums: cells [0, g)

    GridEvidence(const FrameModel& model, std::size_t cellFrames) : chunk(cellFrames) {
        const std::size_t n = model.sums.size() - 1;
        wholeCells.assign(n / chunk + 2, 0);
        for (std::size_t g = 0; g < n / chunk; ++g)
            wholeCells[g + 1] = wholeCells[g] + stretchEvidence(model, g * chunk, (g + 1) * chunk);
        for (std::size_t g = n / chunk + 1; g < wholeCells.size(); ++g) wholeCells[g] = wholeCells[g - 1];
    }

    double mark(const FrameModel& model, std::size_t s, std::size_t t) const {
        const std::size_t first = s / chunk, last = t / chunk;
        if (first == last) return stretchEvidence(model, s, t);
        double evidence = stretchEvidence(model, s, (first + 1) * chunk) + wholeCells[last] - wholeCells[first + 1];
        if (t > last * chunk) evidence += stretchEvidence(model, last * chunk, t);
        return evidence;
    }
};

// The segmentation of the frames into marks and gaps, alternating, that
// scores best: each mark's evidence and each segment's prior by its length
// against the local unit `unitFrames[t]`. A mark is at most `mostMark`
// frames; a gap longer than `mostGap` costs the prior's tail.
std::vector<KeySpan> decideKey(const FrameModel& model, const std::vector<double>& unitFrames,
                               const DurationPrior& markPrior, const DurationPrior& gapPrior, std::size_t mostMark,
                               std::size_t mostGap, double frameSeconds) {
    const std::size_t n = model.sums.size() - 1;
    const GridEvidence grid(model, static_cast<std::size_t>(std::max(1.0, std::round(unitFrames[n / 2] * CoherentUnits))));
    constexpr double Never = -std::numeric_limits<double>::infinity();
    // best[s][t]: the best score of frames [0, t) ending with a segment of
    // state s (0 gap, 1 mark) that ends at t; length[s][t] its length.
    std::vector<double> best[2] = {std::vector<double>(n + 1, Never), std::vector<double>(n + 1, Never)};
    std::vector<std::uint32_t> length[2] = {std::vector<std::uint32_t>(n + 1, 0), std::vector<std::uint32_t>(n + 1, 0)};
    best[0][0] = 0;
    best[1][0] = 0;
    std::vector<double> perUnit(n + 1);
    for (std::size_t t = 0; t <= n; ++t) perUnit[t] = 1 / unitFrames[t];
    // The best start of a gap beyond `mostGap` frames back, for the tail.
    double farBest = Never;
    std::size_t farStart = 0;
    for (std::size_t t = 1; t <= n; ++t) {
        if (t > mostGap) {
            const std::size_t s = t - mostGap - 1;
            if (best[1][s] > farBest) {
                farBest = best[1][s];
                farStart = s;
            }
        }
        // A gap: no evidence, its prior alone.
        double top = Never;
        std::size_t topLength = 0;
        for (std::size_t d = 1; d <= std::min(t, mostGap); ++d) {
            const std::size_t s = t - d;
            if (best[1][s] == Never) continue;
            const double score = best[1][s] + gapPrior.at(static_cast<double>(d) * perUnit[s]);
            if (score > top) {
                top = score;
                topLength = d;
            }
        }
        if (farBest != Never && farBest + gapPrior.tail > top) {
            top = farBest + gapPrior.tail;
            topLength = t - farStart;
        }
        best[0][t] = top;
        length[0][t] = static_cast<std::uint32_t>(topLength);
        // A mark: its evidence and its prior.
        top = Never;
        topLength = 0;
        for (std::size_t d = 1; d <= std::min(t, mostMark); ++d) {
            const std::size_t s = t - d;
            if (best[0][s] == Never) continue;
            const double score = best[0][s] + grid.mark(model, s, t) + markPrior.at(static_cast<double>(d) * perUnit[s]) - MarkPenalty;
            if (score > top) {
                top = score;
                topLength = d;
            }
        }
        best[1][t] = top;
        length[1][t] = static_cast<std::uint32_t>(topLength);
    }
    std::vector<KeySpan> timeline;
    std::size_t state = best[1][n] > best[0][n] ? 1 : 0;
    for (std::size_t t = n; t > 0;) {
        const std::size_t d = std::max<std::size_t>(1, length[state][t]);
        timeline.push_back(KeySpan{static_cast<double>(t - d) * frameSeconds, static_cast<double>(d) * frameSeconds,
                                   state == 1});
        t -= d;
        state = 1 - state;
    }
    std::reverse(timeline.begin(), timeline.end());
    return timeline;
}

// A key timeline without marks too long to be Morse: a tone held for more
// than this many seconds is a carrier, not a sending.
constexpr double LongestMarkSeconds = 4.0;

bool holdsMorse(const std::vector<KeySpan>& timeline) {
    std::size_t marks = 0;
    for (const KeySpan& span : timeline) {
        if (!span.down) continue;
        if (span.length > LongestMarkSeconds) return false;
        ++marks;
    }
    return marks > 0;
}

}  // namespace

DetectedKey detectKey(const Audio& audio, std::optional<int> toneHz) {
    DetectedKey key;
    if (audio.sampleRate <= 0 || audio.samples.empty()) return key;
    const Pitch pitch = findPitch(audio, toneHz);
    if (pitch.hz <= 0 || pitch.prominence < pitch.needed) return key;
    double hz = pitch.hz;
    Baseband base = mixDown(audio, hz);
    if (base.blocks.size() < 16) return key;
    refinePitch(base, hz, 1, pitch.binHz);
    refinePitch(base, hz, 8, pitch.binHz);
    key.toneHz = hz;
    const double T = base.blockSeconds;

    // The first reading, with a filter of 40 ms, then again with one of half
    // the unit each reading finds, until the unit settles.
    std::vector<KeySpan> first;
    double unitSeconds = 0.04;
    Levels levels;
    for (int round = 0; round < 4; ++round) {
        const auto filter = static_cast<std::size_t>(std::max(1.0, std::round((round == 0 ? 1.0 : 0.5) * unitSeconds / T)));
        const std::vector<double> values = envelope(base, filter);
        levels = globalLevels(values);
        // The squelch: a key-down level that stands clear of the key-up one.
        if (!(levels.high > 2.0 * levels.low) || levels.high <= 0) return key;
        const auto stretch = static_cast<std::size_t>(std::max(3.0, 40 * unitSeconds) / T);
        first = thresholdTimeline(values, localMidpoints(values, levels, stretch), T, static_cast<double>(filter) * T / 2);
        if (!holdsMorse(first)) return key;
        const Decoding reading = readTimeline(first, hz);
        if (!reading.found) return key;
        const double found = std::clamp(reading.timing.unitSeconds, 0.012, 1.5);
        const bool settled = round > 0 && std::fabs(found - unitSeconds) < 0.05 * unitSeconds;
        unitSeconds = found;
        if (settled) break;
    }

    // The model: frames of about a tenth of a unit; the key-down amplitude
    // and the noise of a block learnt in stretches of the recording from
    // the blocks the first reading put well inside its marks and its gaps.
    const Decoding reading = readTimeline(first, hz);
    const auto frameBlocks = static_cast<std::size_t>(std::max(1.0, std::floor(unitSeconds / FramesPerUnit / T)));
    const double frameSeconds = static_cast<double>(frameBlocks) * T;
    const std::size_t frames = base.blocks.size() / frameBlocks;
    FrameModel model;
    model.frameBlocks = frameBlocks;
    model.sums.assign(frames + 1, Complex(0, 0));
    for (std::size_t t = 0; t < frames; ++t) {
        Complex sum(0, 0);
        for (std::size_t k = 0; k < frameBlocks; ++k) sum += base.blocks[t * frameBlocks + k];
        model.sums[t + 1] = model.sums[t] + sum;
    }
    {
        // Each block's power, and whether the first reading has it inside a
        // mark (1), inside a gap (0) or near an edge (-1).
        const std::size_t blocks = frames * frameBlocks;
        std::vector<signed char> inside(blocks, -1);
        const double margin = 0.3 * unitSeconds;
        for (const KeySpan& span : first) {
            const double from = span.start + margin, to = span.start + span.length - margin;
            if (to <= from) continue;
            const auto begin = static_cast<std::size_t>(std::max(0.0, from / T));
            const auto end = std::min(blocks, static_cast<std::size_t>(to / T));
            for (std::size_t b = begin; b < end; ++b) inside[b] = span.down ? 1 : 0;
        }
        const std::size_t stretchFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::max(3.0, 40 * unitSeconds) / frameSeconds));
        double power[2] = {0, 0};
        std::size_t count[2] = {0, 0};
        for (std::size_t b = 0; b < blocks; ++b)
            if (inside[b] >= 0) {
                power[inside[b]] += std::norm(base.blocks[b]);
                ++count[inside[b]];
            }
        const double globalNoise = count[0] > 0 ? power[0] / static_cast<double>(count[0]) : 1;
        const double globalAmplitude = std::sqrt(std::max(1e-9 * globalNoise, (count[1] > 0 ? power[1] / static_cast<double>(count[1]) : 0) - globalNoise));
        model.amplitude.assign(frames + 1, globalAmplitude);
        model.noise.assign(frames + 1, std::max(globalNoise, 1e-12));
        // Each stretch's levels stand at its centre, and a frame between
        // two centres takes the straight line between them: levels that
        // jumped at a frame would let a mark pick its levels by where it
        // starts.
        const std::size_t hop = std::max<std::size_t>(1, stretchFrames / 2);
        std::vector<double> centres, amplitudes, noises;
        for (std::size_t begin = 0; begin < frames; begin += hop) {
            const std::size_t end = std::min(frames, begin + stretchFrames);
            double p[2] = {0, 0};
            std::size_t c[2] = {0, 0};
            for (std::size_t b = begin * frameBlocks; b < end * frameBlocks; ++b)
                if (inside[b] >= 0) {
                    p[inside[b]] += std::norm(base.blocks[b]);
                    ++c[inside[b]];
                }
            const double noise = c[0] * 10 >= (end - begin) * frameBlocks ? p[0] / static_cast<double>(c[0]) : globalNoise;
            const double keyed = c[1] * 20 >= (end - begin) * frameBlocks ? p[1] / static_cast<double>(c[1]) - noise : globalAmplitude * globalAmplitude;
            centres.push_back(static_cast<double>(begin + end) / 2);
            amplitudes.push_back(std::sqrt(std::max(keyed, 0.01 * globalAmplitude * globalAmplitude)));
            noises.push_back(std::max(noise, 1e-12));
            if (end == frames) break;
        }
        for (std::size_t t = 0, at = 0; t <= frames; ++t) {
            const double x = static_cast<double>(t);
            while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
            double share = 0;
            if (at + 1 < centres.size() && x > centres[at]) share = (x - centres[at]) / (centres[at + 1] - centres[at]);
            const std::size_t next = std::min(at + 1, centres.size() - 1);
            model.amplitude[t] = amplitudes[at] + share * (amplitudes[next] - amplitudes[at]);
            model.noise[t] = noises[at] + share * (noises[next] - noises[at]);
        }
    }
    // The local unit in frames, from the elements of the second reading.
    std::vector<double> unitFrames(frames + 1, unitSeconds / frameSeconds);
    {
        std::size_t at = 0;
        const std::vector<Element>& elements = reading.elements;
        for (std::size_t t = 0; t <= frames && !elements.empty(); ++t) {
            const double time = static_cast<double>(t) * frameSeconds;
            while (at + 1 < elements.size() && elements[at + 1].start <= time) ++at;
            const Element& e = elements[at];
            if (e.units > 0) unitFrames[t] = e.length / e.units / frameSeconds;
        }
    }
    const Timing& timing = reading.timing;
    const double dah = std::clamp(timing.dahRatio, 2.0, 6.0) * timing.weight * 2;
    const double dit = timing.weight * 2;
    const DurationPrior markPrior = makePrior({{dit, 0.55}, {dah, 0.45}}, MarkSpread, dah * 2 + 2, 1e-3, std::log(1e-4));
    const double characterGap = std::max(2.0, timing.characterGapUnits > 0 ? timing.characterGapUnits : 3.0);
    const double wordGap = std::max(characterGap * 1.5, timing.wordGapUnits > 0 ? timing.wordGapUnits : 7.0);
    const double elementGap = std::max(0.3, timing.elementGapUnits > 0 ? timing.elementGapUnits : 1.0);
    const DurationPrior gapPrior = makePrior({{elementGap, 0.6}, {characterGap, 0.3}, {wordGap, 0.1}}, GapSpread,
                                             characterGap * 2 + 2, 1e-3, std::log(0.1 / wordGap));
    double largestUnit = 0;
    for (double u : unitFrames) largestUnit = std::max(largestUnit, u);
    const auto mostGap = static_cast<std::size_t>(std::ceil(largestUnit * (characterGap * 2 + 2)));
    const auto mostMark = static_cast<std::size_t>(std::ceil(largestUnit * (dah * 2 + 2)));
    std::vector<KeySpan> decided = decideKey(model, unitFrames, markPrior, gapPrior, mostMark, mostGap, frameSeconds);
    if (!holdsMorse(decided)) return key;
    key.timeline = std::move(decided);
    return key;
}

Decoding decodeAudio(const Audio& audio, std::optional<int> toneHz) {
    DetectedKey key = detectKey(audio, toneHz);
    if (key.timeline.empty()) {
        Decoding none;
        none.toneHz = key.toneHz;
        return none;
    }
    return readTimeline(std::move(key.timeline), key.toneHz);
}

}  // namespace plor::decode

