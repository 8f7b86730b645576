// The pitch: the peak of a recording's spectrum, refined by the phase the
// mixed signal turns through, and followed where it drifts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "decode/envelope.hpp"
#include "base/parts.hpp"

namespace plor::decode {

namespace {

// The product of two complex numbers, written out for the FFT's butterflies:
// the same two products and sums as the complex type's, without its check
// for infinities, which no sample or turn can make, and which keeps the
// compiler from running a stage's butterflies side by side.
inline Complex times(Complex a, Complex b) {
    return Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

// The turns of an FFT of length n, stage after stage: for each length L of
// a stage (2, 4, ... n), e^(-2 pi i k / n) for the L / 2 values of k that
// are multiples of n / L, so that a stage reads its turns one after another.
// Each is found directly, once for all the spectrum's segments.
std::vector<Complex> fftTurns(std::size_t n) {
    std::vector<Complex> turns;
    turns.reserve(n);
    for (std::size_t length = 2; length <= n; length <<= 1)
        for (std::size_t k = 0; k < length / 2; ++k)
            turns.push_back(std::polar(1.0, -2 * Pi * static_cast<double>(k * (n / length)) / static_cast<double>(n)));
    return turns;
}

// An in-place radix-2 FFT of a power-of-two length, with the turns of
// fftTurns(data.size()).
void fft(std::vector<Complex>& data, const std::vector<Complex>& turns) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    const Complex* stageTurns = turns.data();
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::size_t half = length / 2;
        for (std::size_t start = 0; start < n; start += length) {
            Complex* low = data.data() + start;
            Complex* high = low + half;
            for (std::size_t k = 0; k < half; ++k) {
                const Complex b = times(high[k], stageTurns[k]);
                const Complex a = low[k];
                low[k] = a + b;
                high[k] = a - b;
            }
        }
        stageTurns += half;
    }
}

}  // namespace

// The most segments of the spectrum averaged: spread over the whole
// window of the recording the detector is given (a couple of minutes), they
// see its tone however little of it is keyed. A tone at -9 dB in 2500 Hz
// stands some fifty times over the median bin of 2.7 Hz, far over the
// prominence 128 segments need (3.1); 512 cost a quarter of the decoding's
// time on windows of two minutes and found the same pitch.
constexpr std::size_t MaxSpectrumSegments = 128;

// A segment of the spectrum is a power of two of samples, at least a fifth
// of a second (bins of 2.7 Hz at 22050 Hz, narrower than a keyed tone's
// sidebands), and at least 64 samples in a recording shorter than that.
constexpr double SegmentsASecond = 5.0;
constexpr std::size_t MinSegment = 64;
// The tone the user gives is looked for within 50 Hz of it: a transmitter's
// or a receiver's tuning is off by less.
constexpr double ToneGivenWithinHz = 50.0;
// The prominence a peak needs to stand clear of the noise's own peaks,
// which stand the higher the fewer segments are averaged: 2 + 12 / sqrt(n)
// times the band's median over n segments.
constexpr double MinProminence = 2.0;
constexpr double ProminenceBySegments = 12.0;
// The noise near the tone and farther off, in hertz from it either side.
constexpr double NearNoiseHz[2] = {100, 200};
constexpr double FarNoiseHz[2] = {400, 600};

namespace {

// A peak's offset from its bin, from the parabola through the logs of the
// three powers around it.
double peakOffset(const std::vector<double>& power, std::size_t peak) {
    const double a = std::log(power[peak - 1] + 1e-30), b = std::log(power[peak] + 1e-30),
                 c = std::log(power[peak + 1] + 1e-30);
    const double denominator = a - 2 * b + c;
    return denominator < 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0;
}

}  // namespace

Pitch findPitch(const Audio& audio, std::optional<int> toneHz) {
    std::size_t size = 256;
    while (static_cast<double>(size) < audio.sampleRate / SegmentsASecond) size <<= 1;
    const std::size_t total = audio.size();
    const std::int16_t* const samples = audio.data();
    while (size > MinSegment && size > total) size >>= 1;
    Pitch pitch;
    if (total < size) return pitch;
    const std::size_t available = total / size;
    const std::size_t segments = std::min(available * 2 - 1, MaxSpectrumSegments);
    std::vector<double> power(size / 2, 0);
    std::vector<double> window(size);
    for (std::size_t k = 0; k < size; ++k)
        window[k] = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(k) / static_cast<double>(size));
    const std::vector<Complex> turns = fftTurns(size);
    // Two segments in one transform, one as its real part and the other as
    // its imaginary part: the spectrum of a real signal is symmetric, so
    // each one's is taken apart from the sum's at k and at size - k.
    const auto startOf = [&](std::size_t s) { return segments == 1 ? 0 : (total - size) * s / (segments - 1); };
    // The pairs' transforms run at once, PairsAtOnce of them at a time, each
    // keeping its two segments' powers; they are added in the order of the
    // segments, as one transform after another would add them.
    constexpr std::size_t PairsAtOnce = 64;
    const std::size_t pairs = (segments + 1) / 2, half = size / 2;
    std::vector<double> powers(std::min(pairs, PairsAtOnce) * size);
    for (std::size_t group = 0; group < pairs; group += PairsAtOnce) {
        const std::size_t inGroup = std::min(PairsAtOnce, pairs - group);
        runParts(inGroup, [&](std::size_t i) {
            const std::size_t s = 2 * (group + i);
            std::vector<Complex> data(size);
            const std::size_t start = startOf(s);
            if (s + 1 < segments) {
                const std::size_t other = startOf(s + 1);
                for (std::size_t k = 0; k < size; ++k)
                    data[k] = Complex(samples[start + k] * window[k], samples[other + k] * window[k]);
            } else {
                for (std::size_t k = 0; k < size; ++k) data[k] = Complex(samples[start + k] * window[k], 0);
            }
            fft(data, turns);
            double* const mine = powers.data() + i * size;
            for (std::size_t k = 0; k < half; ++k) {
                const Complex mirror = std::conj(data[(size - k) % size]);
                mine[2 * k] = 0.25 * std::norm(data[k] + mirror);
                mine[2 * k + 1] = 0.25 * std::norm(data[k] - mirror);
            }
        });
        for (std::size_t i = 0; i < inGroup; ++i) {
            const double* const theirs = powers.data() + i * size;
            for (std::size_t k = 0; k < half; ++k) {
                power[k] += theirs[2 * k];
                power[k] += theirs[2 * k + 1];
            }
        }
    }
    const double binHz = static_cast<double>(audio.sampleRate) / static_cast<double>(size);
    double low = LowestSearchedHz, high = HighestSearchedHz;
    if (toneHz) {
        low = *toneHz - ToneGivenWithinHz;
        high = *toneHz + ToneGivenWithinHz;
    }
    high = std::min(high, audio.sampleRate / 2.0 - 2 * binHz);
    const auto lowBin = static_cast<std::size_t>(std::max(2.0, std::ceil(low / binHz)));
    const auto highBin = static_cast<std::size_t>(std::max(0.0, std::floor(high / binHz)));
    if (highBin <= lowBin + 2) return pitch;
    std::size_t peak = lowBin;
    for (std::size_t k = lowBin; k <= highBin; ++k)
        if (power[k] > power[peak]) peak = k;
    pitch.hz = (static_cast<double>(peak) + peakOffset(power, peak)) * binHz;
    pitch.binHz = binHz;
    // The band's median, over the searched band widened to the whole of it.
    const auto medianLow = static_cast<std::size_t>(std::max(2.0, LowestSearchedHz / binHz));
    const auto medianHigh =
        std::max(medianLow + 3, std::min(power.size() - 1, static_cast<std::size_t>(HighestSearchedHz / binHz)));
    std::vector<double> band(power.begin() + static_cast<std::ptrdiff_t>(medianLow),
                             power.begin() + static_cast<std::ptrdiff_t>(medianHigh));
    std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2), band.end());
    const double median = band[band.size() / 2];
    const double peakPower = power[peak - 1] + power[peak] + power[peak + 1];
    pitch.prominence = median > 0 ? peakPower / (3 * median) : (peakPower > 0 ? HUGE_VAL : 0);
    pitch.needed = MinProminence + ProminenceBySegments / std::sqrt(static_cast<double>(segments));
    // The noise near the tone against the noise farther off, each as the
    // median of its bins, on either side (a filter's edge may stand on one
    // side only; a side past the spectrum's ends counts none); the keying's
    // own sidebands have faded by 100 Hz.
    const auto medianOf = [&](double side, double fromHz, double toHz) {
        std::vector<double> bins;
        for (double f = fromHz; f <= toHz; f += binHz) {
            const double at = pitch.hz + side * f;
            const auto k = static_cast<std::size_t>(std::lround(at / binHz));
            if (at > binHz && k < power.size()) bins.push_back(power[k]);
        }
        if (bins.empty()) return 0.0;
        std::nth_element(bins.begin(), bins.begin() + static_cast<std::ptrdiff_t>(bins.size() / 2), bins.end());
        return bins[bins.size() / 2];
    };
    for (const double side : {-1.0, 1.0}) {
        const double near = medianOf(side, NearNoiseHz[0], NearNoiseHz[1]),
                     far = medianOf(side, FarNoiseHz[0], FarNoiseHz[1]);
        if (far > 0) pitch.narrowing = std::max(pitch.narrowing, near / far);
    }
    // Another station: the highest peak of the whole searched band away from
    // the tone, a bin higher than its neighbours.
    const auto firstBin = static_cast<std::size_t>(std::max(2.0, std::ceil(LowestSearchedHz / binHz)));
    const auto lastBin = std::min(power.size() - 2, static_cast<std::size_t>(HighestSearchedHz / binHz));
    double otherPower = 0;
    for (std::size_t k = firstBin; k <= lastBin; ++k) {
        if (std::fabs(static_cast<double>(k) * binHz - pitch.hz) < OtherStationHz) continue;
        if (power[k] < power[k - 1] || power[k] < power[k + 1]) continue;
        const double at = power[k - 1] + power[k] + power[k + 1];
        if (at > otherPower) {
            otherPower = at;
            pitch.otherHz = (static_cast<double>(k) + peakOffset(power, k)) * binHz;
        }
    }
    const bool clear = median > 0 && otherPower / (3 * median) >= pitch.needed;
    if (!clear || otherPower < peakPower * std::pow(10.0, -OtherStationBelowDb / 10)) pitch.otherHz = 0;
    return pitch;
}

// The pitch's error, from the phase the baseband turns through in `lag`
// blocks where it is loud, taken out of the baseband.
void refinePitch(Baseband& base, double& hz, std::size_t lag, double most) {
    const std::vector<Complex>& z = base.blocks;
    if (z.size() < 2 * lag) return;
    // The turn from the sum of each `lag` blocks to the sum of the `lag`
    // after them, at every block: a second station more than about
    // 1 / (lag blocks) off the tone mostly cancels in such sums, where block
    // by block its beat would pull the phase its way (a station 150 Hz off
    // at -6 dB moved the pitch by 2 Hz, and the model then cut its dahs).
    // In parts at once, each from its own first sums and summed in order.
    const std::size_t starts = z.size() - 2 * lag + 1;
    std::vector<Complex> turns(partsOf(starts, PartBlocks));
    inParts(starts, [&](std::size_t from, std::size_t to) {
        Complex sum(0, 0), before(0, 0), after(0, 0);
        for (std::size_t k = 0; k < lag; ++k) {
            before += z[from + k];
            after += z[from + lag + k];
        }
        for (std::size_t b = from + lag; b < to + lag; ++b) {
            sum += after * std::conj(before);
            if (b + lag == z.size()) break;
            before += z[b] - z[b - lag];
            after += z[b + lag] - z[b];
        }
        turns[from / PartBlocks] = sum;
    });
    Complex turn(0, 0);
    for (const Complex& sum : turns) turn += sum;
    if (std::abs(turn) == 0) return;
    const double error = std::arg(turn) / (2 * Pi * base.blockSeconds * static_cast<double>(lag));
    // A louder station beside the tone pulls the phase its way: the pitch
    // moves only within the spectrum's own resolution.
    if (std::fabs(error) > most) return;
    hz += error;
    const double perBlock = error * base.blockSeconds;
    const Complex step = std::polar(1.0, -2 * Pi * std::fmod(perBlock, 1.0));
    inParts(z.size(), [&](std::size_t begin, std::size_t end) {
        Complex back(1, 0);
        for (std::size_t b = begin; b < end; ++b) {
            if (b % PhasorRenewal == 0)
                back = std::polar(1.0, -2 * Pi * std::fmod(perBlock * static_cast<double>(b), 1.0));
            base.blocks[b] *= back;
            back *= step;
        }
    });
}

// How far apart the sums are whose turn tells the local pitch, and the
// stretch of the recording each local pitch is learnt over: 40 ms tells a
// drift of up to 12 Hz either way without mistaking a whole turn, and 3 s
// holds enough keyed sound to measure it to about a tenth of a hertz.
constexpr double FollowLagSeconds = 0.04;
constexpr double FollowStretchSeconds = 3.0;

void followPitch(Baseband& base) {
    std::vector<Complex>& z = base.blocks;
    const double T = base.blockSeconds;
    const auto lag = static_cast<std::size_t>(std::max(1.0, std::round(FollowLagSeconds / T)));
    // Short of the drift whose turn over the lag would pass half a turn.
    const double most = 0.45 / (T * static_cast<double>(lag));
    const auto stretch = static_cast<std::size_t>(std::round(FollowStretchSeconds / T));
    if (z.size() < 2 * stretch || stretch < 4 * lag) return;
    // Each stretch's turn, and how much of its sums' magnitude turned
    // alike: near 1 where the tone stands clear, near none in noise alone.
    // Each stretch is found on its own, from its own first sums, so the
    // stretches run in parts, StretchesAPart to a part.
    constexpr std::size_t StretchesAPart = 16;
    const std::size_t hop = stretch / 2;
    const std::size_t stretches = (z.size() - stretch) / hop + 1;
    std::vector<double> centres(stretches), errors(stretches);
    std::vector<unsigned char> clearAt(stretches);
    inParts(
        stretches,
        [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                const std::size_t begin = i * hop;
                Complex turn(0, 0), before(0, 0), after(0, 0);
                double magnitude = 0;
                for (std::size_t k = 0; k < lag; ++k) {
                    before += z[begin + k];
                    after += z[begin + lag + k];
                }
                for (std::size_t b = begin + lag; b + lag < begin + stretch; ++b) {
                    const Complex product = after * std::conj(before);
                    turn += product;
                    magnitude += std::abs(product);
                    before += z[b] - z[b - lag];
                    after += z[b + lag] - z[b];
                }
                centres[i] = static_cast<double>(begin) + static_cast<double>(stretch) / 2;
                const double error = std::arg(turn) / (2 * Pi * T * static_cast<double>(lag));
                const bool clear = magnitude > 0 && std::abs(turn) > 0.5 * magnitude && std::fabs(error) <= most;
                clearAt[i] = clear ? 1 : 0;
                errors[i] = clear ? error : 0;
            }
        },
        StretchesAPart);
    const std::vector<bool> known(clearAt.begin(), clearAt.end());
    // A stretch without a clear tone takes its nearest neighbour's pitch;
    // then the median of five, so that one stretch of noise moves nothing.
    std::size_t clearCount = 0;
    for (bool k : known) clearCount += k ? 1U : 0U;
    if (clearCount == 0) return;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (known[i]) continue;
        for (std::size_t d = 1; d < errors.size(); ++d) {
            if (i >= d && known[i - d]) {
                errors[i] = errors[i - d];
                break;
            }
            if (i + d < errors.size() && known[i + d]) {
                errors[i] = errors[i + d];
                break;
            }
        }
    }
    std::vector<double> smooth(errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::size_t from = i >= 2 ? i - 2 : 0, to = std::min(errors.size(), i + 3);
        std::vector<double> near(errors.begin() + static_cast<std::ptrdiff_t>(from),
                                 errors.begin() + static_cast<std::ptrdiff_t>(to));
        std::nth_element(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(near.size() / 2), near.end());
        smooth[i] = near[near.size() / 2];
    }
    // A pitch that stays within a fraction of a hertz of the whole
    // recording's needs nothing: the coherent sums lose little to it, and
    // the recording decodes as a steady tone always did. Nor does one whose
    // wandering the noise of its own measure explains: in deep noise each
    // stretch's pitch is off by tenths of a hertz, and following them made
    // the coherent sums worse. That noise is told by how much neighbouring
    // stretches differ, since a drift moves slowly (the median of the
    // differences, as a standard deviation of one stretch's error).
    std::vector<double> steps;
    for (std::size_t i = 1; i < errors.size(); ++i)
        if (known[i] && known[i - 1]) steps.push_back(std::fabs(errors[i] - errors[i - 1]));
    double spread = 0;
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
        spread = steps[steps.size() / 2] / (0.6745 * std::sqrt(2.0));
    }
    double farthest = 0;
    for (double e : smooth) farthest = std::max(farthest, std::fabs(e));
    if (farthest < std::max(FollowedDriftHz, 4 * spread)) return;
    // Each block turned back by the phase the local pitch's error has
    // turned through since the start, the error the straight line between
    // the stretches' centres; the turn of a block renewed every
    // PhasorRenewal blocks, within which the error hardly moves.
    // The phase is added up renewal after renewal, and each renewal's
    // blocks are then turned in parts.
    const std::size_t renewals = partsOf(z.size(), PhasorRenewal);
    std::vector<Complex> backs(renewals), turns(renewals);
    double phase = 0;  // turns
    for (std::size_t r = 0, at = 0; r < renewals; ++r) {
        const std::size_t b = r * PhasorRenewal;
        const double x = static_cast<double>(b);
        while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
        double error = smooth[at];
        if (at + 1 < centres.size() && x > centres[at])
            error += (x - centres[at]) / (centres[at + 1] - centres[at]) * (smooth[at + 1] - smooth[at]);
        backs[r] = std::polar(1.0, -2 * Pi * std::fmod(phase, 1.0));
        turns[r] = std::polar(1.0, -2 * Pi * error * T);
        phase += error * T * static_cast<double>(std::min(PhasorRenewal, z.size() - b));
    }
    inParts(z.size(), [&](std::size_t from, std::size_t to) {
        Complex back(1, 0), step(1, 0);
        for (std::size_t b = from; b < to; ++b) {
            if (b % PhasorRenewal == 0) {
                back = backs[b / PhasorRenewal];
                step = turns[b / PhasorRenewal];
            }
            z[b] *= back;
            back *= step;
        }
    });
}

}  // namespace plor::decode
