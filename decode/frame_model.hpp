// The frame model the key's searches decide on: the baseband summed over
// frames of about a tenth of a unit, with the key-down amplitude and the
// noise learnt locally, and the evidence a stretch of frames gives of a mark
// over a gap (the tone of the local amplitude summed coherently, of any
// phase). The evidence is inline: the searches ask for it in their inner
// loops. Building the model from a first reading is frame_model.cpp's.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/envelope.hpp"

namespace plor::decode {

// log I0(x), the Bessel function's log, within 1e-3 from its two ends.
inline double logBesselI0(double x) {
    if (x < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return std::log(
            1 +
            y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813))))));
    }
    // log(1 + 1/8x) by its series, within 1e-5 from 3.75 on.
    const double y = 1 / (8 * x);
    return x - 0.5 * std::log(2 * Pi * x) + y - 0.5 * y * y;
}

// What the segmentation knows of each frame: the baseband summed over it,
// and the local key-down amplitude and noise variance of a block.
struct FrameModel {
    std::vector<Complex> sums;  // prefix sums: sums[t] is frames [0, t)
    std::vector<double> amplitude;
    std::vector<double> noise;
    // The least key-down amplitude a stretch is scored at (see stretchTerms).
    std::vector<double> least;
    std::size_t frameBlocks = 1;
};

/// A block's noise is taken as no less than 40 dB under the tone's power:
/// a recording without noise has gaps of digital silence, and the evidence
/// of a codec's slightest ripple would outweigh every prior.
inline constexpr double QuietestNoiseShare = 1e-4;

// The frames of a unit the key's states are decided on: the edges of the
// marks to a tenth of a unit, the speeds from the averages of many.
inline constexpr double FramesPerUnit = 10;

// How many frames the model's first run takes as one: at 4 it costs about
// a sixteenth of the second run, and at -9 dB it reads about as well as a
// first run on the second's frames (7.3 % of characters wrong against
// 7.2 %, on eight fists); at 5 it begins to lose (7.5 %).
inline constexpr std::size_t LearningStride = 4;

// What a dit at the least amplitude a stretch is scored at holds over the
// noise, in nats (see stretchTerms).
// At 20 the noise's own swells made a character in 300 wrong at 10 dB and
// at 0 dB; at 40 no white-noise row moved.
inline constexpr double MinDitEvidence = 40;

// The least share of the level a stretch is scored at, whatever the noise.
// A stretch of tone at amplitude b scored at a gains over a gap only when b
// is over a / 2: at a tenth of the level, a codec's ripple and pre-echo
// beside the marks of a clean Opus recording gained as marks (at 13/18 wpm
// 76 % of the characters wrong, at 40 wpm four times as many as were sent);
// at half, none does, and a fade of 80 % every 5 s still reads whole (one
// every 2 s at 10 dB loses about a third, where a tenth lost none).
inline constexpr double MinShare = 0.5;

// The units of a mark summed coherently: the cells of the grid below. A
// dit that straddles two cells is two stretches of unknown phase, which
// costs it about a nat and a half of evidence, so a cell of 2.5 units (a dit
// split 40 % of the time rather than 67 %) keeps dits that a cell of 1.5
// lost in deep noise: at -9 dB the character errors on eight fists fell
// from 9.9 % to 8.5 % on average, for no time measurable on a long file
// (the cells' own stretches are longer, but there are fewer of them).
inline constexpr double CoherentUnits = 2.5;
// A pitch half a hertz off turns the phase by a tenth of a turn in this
// time, which costs a coherent sum a few per cent.
inline constexpr double MaxCoherentSeconds = 0.2;

// The evidence of the stretch [from, to), which lies in one cell of the grid,
// in its two parts: what the tone's energy costs, and the argument of the
// Bessel term, whose log is at most the argument itself.
struct StretchTerms {
    double energy = 0;
    double bessel = 0;
};

inline StretchTerms stretchTerms(const FrameModel& model, std::size_t from, std::size_t to) {
    const std::size_t middle = (from + to) / 2;
    // A recording without noise has gaps of digital silence: its noise is
    // taken as no less than 40 dB under the tone a block, or the evidence of
    // a codec's slightest ripple would outweigh every prior.
    const double level = model.amplitude[middle];
    const double v = std::max(model.noise[middle], level * level * QuietestNoiseShare);
    const double blocks = static_cast<double>((to - from) * model.frameBlocks);
    const double magnitude = std::sqrt(std::norm(model.sums[to] - model.sums[from]));
    // A fade brings the tone under the level learnt for its stretch of the
    // recording: scored at that level, a mark at a third of it costs more
    // than a gap. So a stretch whose tone is weaker is scored at its own
    // amplitude, down to the least the noise lets a dit stand out at.
    const double a = std::clamp(magnitude / blocks, model.least[middle], level);
    return StretchTerms{-blocks * a * a / v, 2 * a / v * magnitude};
}

// The log-likelihood ratio of a mark over frames [s, t) against a gap: the
// tone of the local amplitude summed coherently over each stretch of the
// mark in one cell (of any phase: the matched filter of that stretch), and
// the stretches' evidence added. Longer coherent sums would gain little
// and lose much to a pitch a fraction of a hertz off, or a drifting one:
// the cells are at most MaxCoherentSeconds long, whatever the speed. This
// is one stretch's.
inline double stretchEvidence(const FrameModel& model, std::size_t from, std::size_t to) {
    const StretchTerms terms = stretchTerms(model, from, to);
    return terms.energy + logBesselI0(terms.bessel);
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
};

// The frames of a cell of coherent sums, for a unit of `unitFrames` frames.
inline std::size_t cellFramesOf(double unitFrames, double frameSeconds) {
    const double cell = std::min(unitFrames * CoherentUnits, MaxCoherentSeconds / frameSeconds);
    return static_cast<std::size_t>(std::max(1.0, std::round(cell)));
}

// What both segmentations find ahead of their searches: the cells'
// evidence, on cells sized by `cellUnit` frames a unit when given (a piece
// of a recording takes the whole recording's) or else by the unit at the
// middle frame; each frame's inverse unit; and for a mark that starts at s
// and ends past its cell, the evidence of the rest of that cell as its
// head, whatever its end, with the prefix sum of the cells up to that
// cell's end.
struct MarksAhead {
    GridEvidence grid;
    std::vector<double> perUnit;
    std::vector<double> head, headCellsBefore;

    MarksAhead(const FrameModel& model, const std::vector<double>& unitFrames, double frameSeconds, double cellUnit)
        : grid(model, cellFramesOf(cellUnit > 0 ? cellUnit : unitFrames[(model.sums.size() - 1) / 2], frameSeconds)) {
        const std::size_t n = model.sums.size() - 1;
        perUnit.resize(n + 1);
        for (std::size_t t = 0; t <= n; ++t) perUnit[t] = 1 / unitFrames[t];
        head.assign(n + 1, 0);
        headCellsBefore.assign(n + 1, 0);
        for (std::size_t s = 0; s <= n; ++s) {
            const std::size_t end = (s / grid.chunk + 1) * grid.chunk;
            if (end > n) break;
            head[s] = stretchEvidence(model, s, end);
            headCellsBefore[s] = grid.wholeCells[s / grid.chunk + 1];
        }
    }
};

/// The frame model of the baseband `base` (blocks of `blockSeconds`), on
/// frames of about a tenth of `unitSeconds`, its levels learnt from the
/// blocks the reading `first` puts well inside its marks and gaps;
/// `narrowing` is the pitch's (a receiver's filter makes the noise of
/// neighbouring blocks alike, which the model then measures).
FrameModel buildFrameModel(const Baseband& base, const std::vector<KeySpan>& first, double unitSeconds,
                           double narrowing);

/// Every `stride`-th frame of `model`: frames `stride` times as long.
FrameModel coarsened(const FrameModel& model, std::size_t stride);

}  // namespace plor::decode
