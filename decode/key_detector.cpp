// The key detector: the key's states decided under their duration priors,
// on the envelope and levels of envelope.hpp.
#include "decode/key_detector.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "decode/codes.hpp"
#include "decode/envelope.hpp"
#include "decode/morse_reader.hpp"
#include "base/parts.hpp"

namespace plor::decode {
namespace {

// ---- the key's states under duration priors ----

// Log densities of durations in units, tabulated in steps of 1/Resolution
// unit: a mixture of log-normal peaks at the lengths learnt, over a floor
// that lets any length through at a price.
constexpr double Resolution = 50;

// The spreads of the priors' peaks on a log scale: about the spread of a
// hand's elements and gaps, narrower than a third of the way from one kind
// to the next. The marks' is wider than the gaps': in deep noise the edges
// of a mark wander by a tenth of a unit or more either way, so that a dit
// found 0.7 or 1.4 units long is still a dit, and a prior as narrow as the
// gaps' made the model drop such dits (at -9 dB the character errors fell
// from about 10.8 % to 9.9 % on eight fists with the wider one, and no
// row at 0 dB or clean changed).
constexpr double MarkSpread = 0.22;
constexpr double GapSpread = 0.15;

struct DurationPrior {
    std::vector<double> logDensity;  // by round(units * Resolution), then the tail
    double tail = 0;                 // beyond the table

    /// The highest value at() can give.
    double most() const { return *std::max_element(logDensity.begin(), logDensity.end()); }

    double at(double units) const {
        const auto index = static_cast<std::size_t>(units * Resolution + 0.5);  // units >= 0
        // The table's last entry is the tail: one load, and no branch in
        // the segmentation's loops.
        return logDensity[std::min(index, logDensity.size() - 1)];
    }

    // The highest value at() can give between `low` and `high` units: the
    // lesser of the highest up to `high` and the highest from `low` on,
    // which is exact for a prior of one peak and a bound for any.
    std::vector<double> upTo, from;
    double within(double low, double high) const {
        const std::size_t last = logDensity.size() - 1;
        return std::min(upTo[std::min(static_cast<std::size_t>(high * Resolution + 0.5), last)],
                        from[std::min(static_cast<std::size_t>(low * Resolution + 0.5), last)]);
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
    prior.logDensity.push_back(tail);
    prior.tail = tail;
    prior.upTo = prior.logDensity;
    prior.from = prior.logDensity;
    for (std::size_t i = 1; i < prior.upTo.size(); ++i) prior.upTo[i] = std::max(prior.upTo[i], prior.upTo[i - 1]);
    for (std::size_t i = prior.from.size() - 1; i > 0; --i) prior.from[i - 1] = std::max(prior.from[i - 1], prior.from[i]);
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
    // The least key-down amplitude a stretch is scored at (see stretchTerms).
    std::vector<double> least;
    std::size_t frameBlocks = 1;
};

// What a mark costs beyond its prior: the duration model counts no
// characters, and without it a blip of noise that splits the gap between two
// characters into two gaps inside one would cost nothing but its length's
// prior. The character model keeps it: a blip that turns one character into
// another costs no character's prior (3 or 7 made it worse at -9 dB).
constexpr double MarkPenalty = 5;

// The frames of a unit the key's states are decided on: the edges of the
// marks to a tenth of a unit, the speeds from the averages of many.
constexpr double FramesPerUnit = 10;

// How many frames the model's first run takes as one: at 4 it costs about
// a sixteenth of the second run, and at -9 dB it reads about as well as a
// first run on the second's frames (7.3 % of characters wrong against
// 7.2 %, on eight fists); at 5 it begins to lose (7.5 %).
constexpr std::size_t LearningStride = 4;

// What a dit at the least amplitude a stretch is scored at holds over the
// noise, in nats (see stretchTerms).
// At 20 the noise's own swells made a character in 300 wrong at 10 dB and
// at 0 dB; at 40 no white-noise row moved.
constexpr double LeastDitEvidence = 40;

// The least share of the level a stretch is scored at, whatever the noise.
// A stretch of tone at amplitude b scored at a gains over a gap only when b
// is over a / 2: at a tenth of the level, a codec's ripple and pre-echo
// beside the marks of a clean Opus recording gained as marks (at 13/18 wpm
// 76 % of the characters wrong, at 40 wpm four times as many as were sent);
// at half, none does, and a fade of 80 % every 5 s still reads whole (one
// every 2 s at 10 dB loses about a third, where a tenth lost none).
constexpr double LeastShare = 0.5;


// The units of a mark summed coherently: the cells of the grid below. A
// dit that straddles two cells is two stretches of unknown phase, which
// costs it about a nat and a half of evidence, so a cell of 2.5 units (a dit
// split 40 % of the time rather than 67 %) keeps dits that a cell of 1.5
// lost in deep noise: at -9 dB the character errors on eight fists fell
// from 9.9 % to 8.5 % on average, for no time measurable on a long file
// (the cells' own stretches are longer, but there are fewer of them).
constexpr double CoherentUnits = 2.5;
// A pitch half a hertz off turns the phase by a tenth of a turn in this
// time, which costs a coherent sum a few per cent.
constexpr double MostCoherentSeconds = 0.2;

// The evidence of the stretch [from, to), which lies in one cell of the grid,
// in its two parts: what the tone's energy costs, and the argument of the
// Bessel term, whose log is at most the argument itself.
struct StretchTerms {
    double energy = 0;
    double bessel = 0;
};

StretchTerms stretchTerms(const FrameModel& model, std::size_t from, std::size_t to) {
    const std::size_t middle = (from + to) / 2;
    // A recording without noise has gaps of digital silence: its noise is
    // taken as no less than 40 dB under the tone a block, or the evidence of
    // a codec's slightest ripple would outweigh every prior.
    const double level = model.amplitude[middle];
    const double v = std::max(model.noise[middle], level * level * 1e-4);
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
// the cells are at most MostCoherentSeconds long, whatever the speed. This
// is one stretch's.
double stretchEvidence(const FrameModel& model, std::size_t from, std::size_t to) {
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
std::size_t cellFramesOf(double unitFrames, double frameSeconds) {
    const double cell = std::min(unitFrames * CoherentUnits, MostCoherentSeconds / frameSeconds);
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

// The priors the segmentation decides under.
struct KeyPriors {
    DurationPrior mark;
    DurationPrior gap;
    // The same lengths by kind, for the model that follows the characters:
    // a dit, a dah, a gap inside a character, and one that ends a character
    // (between characters or words).
    DurationPrior dit;
    DurationPrior dah;
    DurationPrior elementGap;
    DurationPrior endGap;
    std::size_t mostMark = 0;  // frames
    std::size_t mostGap = 0;
    // The longest gap inside a character the character model tries: one
    // longer is no element gap, whatever the noise did.
    std::size_t mostElementGap = 0;
};

// ---- the key's states with the characters they make ----

// How far below the best state of its kind (gap or mark) at a frame a
// state of the character model may fall and still be followed.
constexpr double Beam = 10;

// The share of the prosigns among the characters keyed: rare, but not so
// rare that a clear one is read as letters.
constexpr double ProsignShare = 0.02;

// One state at one frame, for the way back: a gap (inside the code of
// `node`, or between characters when `node` is the root) or a mark that
// ends at `node`; `length` frames; `from` the mark's node before a gap
// between characters.
struct CharacterBack {
    std::uint16_t state;  // node * 2, plus 1 for a mark
    std::uint16_t from;
    std::uint32_t length;
};

// The segmentation of decideKey with the place in the tree of codes in its
// state: a mark goes to a node's dit or dah child under the dit's or the
// dah's prior, a gap inside a character follows only a node with children,
// and a gap that ends a character or a word only a node that is one, with
// that character's prior. The segmentation and the characters are so
// decided together, and a dit lost inside a character, which makes two
// characters of one, costs a character's prior. The states that fall a
// Beam behind the best of their kind at a frame are dropped; the scores are
// kept for the frames a segment can reach back over only.
std::vector<KeySpan> decideCharacters(const FrameModel& model, const std::vector<double>& unitFrames,
                                      const KeyPriors& priors, double frameSeconds, double cellUnit,
                                      std::vector<SpanKind>* kinds) {
    const std::vector<CodeNode>& tree = codeTree();
    const std::size_t nodes = tree.size();
    const std::size_t mostMark = priors.mostMark, mostGap = priors.mostGap;
    const std::size_t n = model.sums.size() - 1;
    const MarksAhead ahead(model, unitFrames, frameSeconds, cellUnit);
    const GridEvidence& grid = ahead.grid;
    const std::vector<double>& perUnit = ahead.perUnit;
    const std::vector<double>& head = ahead.head;
    const std::vector<double>& headCellsBefore = ahead.headCellsBefore;
    constexpr double Never = -std::numeric_limits<double>::infinity();
    // Each character's log prior where it ends: the characters alike, the
    // prosigns alike.
    std::vector<double> endPrior(nodes, Never);
    {
        double characters = 0, prosigns = 0;
        for (const CodeNode& node : tree) (node.character != 0 ? characters : prosigns) += node.ends() ? 1 : 0;
        for (std::size_t v = 0; v < nodes; ++v)
            if (tree[v].ends())
                endPrior[v] = tree[v].character != 0 ? std::log((1 - ProsignShare) / characters) : std::log(ProsignShare / prosigns);
    }
    // The scores of the states by node over the last `ring` frames, and the
    // best of each span of Span frames among them; the best end of a
    // character at every frame, which the gaps between characters start
    // from, over all of them.
    constexpr std::size_t Span = 16;
    std::size_t ring = Span;
    while (ring < std::max(mostMark, mostGap) + 2 * Span + 1) ring *= 2;
    const std::size_t mask = ring - 1, spans = ring / Span, spanMask = spans - 1;
    std::vector<double> gapScore(nodes * ring, Never), markScore(nodes * ring, Never), startScore(nodes * ring, Never);
    // The length of each node's last gap and mark kept, which a search
    // tries first: the same segment one frame longer is often the best.
    std::vector<std::uint32_t> gapLength(nodes, 0), markLength(nodes, 0);
    std::vector<double> markSpan(nodes * spans, Never), startSpan(nodes * spans, Never);
    std::vector<double> endScore(n + 1, Never), endSpan(n / Span + 1, Never);
    std::vector<std::uint16_t> endFrom(n + 1, 0);
    std::vector<std::ptrdiff_t> lastGap(nodes, -1), lastMark(nodes, -1);
    std::vector<CharacterBack> backs;
    // Each node's frames where one of its marks was kept, from the first
    // still in a gap's reach on.
    struct KeptMark {
        std::uint32_t frame;
        double score;
        double perUnit;
    };
    std::vector<std::vector<KeptMark>> markFrames(nodes);
    std::vector<std::size_t> firstMarkFrame(nodes, 0);
    std::vector<std::size_t> frameBacks(n + 2, 0);
    const DurationPrior* const markPrior[2] = {&priors.dit, &priors.dah};
    // The least and the most of the frames' units in each span, which bound
    // the lengths in units of the segments that start in it.
    std::vector<double> lowPerUnit(n / Span + 1, HUGE_VAL), highPerUnit(n / Span + 1, 0);
    for (std::size_t t = 0; t <= n; ++t) {
        lowPerUnit[t / Span] = std::min(lowPerUnit[t / Span], perUnit[t]);
        highPerUnit[t / Span] = std::max(highPerUnit[t / Span], perUnit[t]);
    }

    // What a state reaching frame t with `score` leaves for the frames after.
    const auto keepGap = [&](std::size_t v, std::size_t t, double score, std::uint32_t length, std::uint16_t from) {
        const std::size_t at = v * ring + (t & mask);
        gapScore[at] = score;
        gapLength[v] = length;
        startScore[at] = score + head[t] - headCellsBefore[t];
        double& span = startSpan[v * spans + ((t / Span) & spanMask)];
        span = std::max(span, startScore[at]);
        lastGap[v] = static_cast<std::ptrdiff_t>(t);
        backs.push_back(CharacterBack{static_cast<std::uint16_t>(v * 2), from, length});
    };
    const auto keepMark = [&](std::size_t w, std::size_t t, double score, std::uint32_t length) {
        const std::size_t at = w * ring + (t & mask);
        markScore[at] = score;
        markLength[w] = length;
        double& span = markSpan[w * spans + ((t / Span) & spanMask)];
        span = std::max(span, score);
        lastMark[w] = static_cast<std::ptrdiff_t>(t);
        markFrames[w].push_back(KeptMark{static_cast<std::uint32_t>(t), score, perUnit[t]});
        backs.push_back(CharacterBack{static_cast<std::uint16_t>(w * 2 + 1), 0, length});
        if (tree[w].ends() && score + endPrior[w] > endScore[t]) {
            endScore[t] = score + endPrior[w];
            endFrom[t] = static_cast<std::uint16_t>(w);
            endSpan[t / Span] = std::max(endSpan[t / Span], endScore[t]);
        }
    };
    // The sending may start anywhere: inside a gap or after a mark of any
    // node, at no cost.
    for (std::size_t v = 0; v < nodes; ++v) {
        if (tree[v].continues()) keepGap(v, 0, 0, 0, 0);
        if (v > 0) keepMark(v, 0, 0, 0);
    }
    frameBacks[1] = backs.size();

    // The nodes with a mark kept within a gap's reach, and those with a gap
    // kept within a mark's: the only ones whose searches can find a state.
    std::vector<std::size_t> withMarks, withGaps;
    std::vector<bool> inMarks(nodes, false), inGaps(nodes, false);
    struct GapFound {
        std::size_t node;
        double score;
        std::uint32_t length;
    };
    std::vector<GapFound> gapsFound;
    std::vector<double> top(nodes, Never);
    std::vector<std::uint32_t> topLength(nodes, 0);
    for (std::size_t v = 0; v < nodes; ++v)
        if (tree[v].continues()) {
            inGaps[v] = true;
            withGaps.push_back(v);
            inMarks[v] = v > 0;
            if (v > 0) withMarks.push_back(v);
        }
    double farBest = Never;
    std::size_t farStart = 0;
    for (std::size_t t = 1; t <= n; ++t) {
        const std::size_t slot = t & mask;
        if (t % Span == 0)
            for (std::size_t v = 0; v < nodes; ++v) {
                markSpan[v * spans + ((t / Span) & spanMask)] = Never;
                startSpan[v * spans + ((t / Span) & spanMask)] = Never;
            }
        // The states kept `ring` frames ago stood where this frame's stand.
        if (t >= ring)
            for (std::size_t at = frameBacks[t - ring]; at < frameBacks[t - ring + 1]; ++at) {
                const std::size_t v = backs[at].state / 2;
                if ((backs[at].state & 1U) != 0) {
                    markScore[v * ring + slot] = Never;
                } else {
                    gapScore[v * ring + slot] = Never;
                    startScore[v * ring + slot] = Never;
                }
            }
        if (t > mostGap) {
            const std::size_t s = t - mostGap - 1;
            if (endScore[s] > farBest) {
                farBest = endScore[s];
                farStart = s;
            }
        }
        const std::size_t longestGap = std::min(t, mostGap);

        // The gaps. Between characters: from the best end of a character.
        double gapTop = Never;
        {
            double best = Never;
            std::size_t bestLength = 0;
            const auto tryGap = [&](std::size_t d) {
                const std::size_t s = t - d;
                const double score = endScore[s] + priors.endGap.at(static_cast<double>(d) * perUnit[s]);
                if (score > best || (score == best && d < bestLength)) {
                    best = score;
                    bestLength = d;
                }
            };
            if (const std::size_t again = gapLength[0] + 1; t > 1 && lastGap[0] + 1 == static_cast<std::ptrdiff_t>(t) && again <= longestGap)
                tryGap(again);
            for (std::size_t d = 1; d <= longestGap; ++d) {
                const std::size_t s = t - d, k = s / Span, rest = std::min(s % Span, longestGap - d);
                if (endSpan[k] + priors.endGap.within(static_cast<double>(d) * lowPerUnit[k], static_cast<double>(d + rest) * highPerUnit[k]) >= best)
                    for (std::size_t e = d; e <= d + rest; ++e) tryGap(e);
                d += rest;
            }
            if (farBest != Never && farBest + priors.endGap.tail > best) {
                best = farBest + priors.endGap.tail;
                bestLength = t - farStart;
            }
            gapsFound.clear();
            if (best != Never) gapsFound.push_back(GapFound{0, best, static_cast<std::uint32_t>(bestLength)});
            gapTop = best;
        }
        // Inside a character: from a mark of the same node.
        const std::size_t longestElementGap = std::min(t, priors.mostElementGap);
        withMarks.erase(std::remove_if(withMarks.begin(), withMarks.end(),
                                       [&](std::size_t v) {
                                           const bool out = t - static_cast<std::size_t>(lastMark[v]) > longestElementGap;
                                           if (out) inMarks[v] = false;
                                           return out;
                                       }),
                        withMarks.end());
        for (const std::size_t v : withMarks) {
            double best = Never;
            std::size_t bestLength = 0;
            // The marks of v kept within reach.
            std::vector<KeptMark>& kept = markFrames[v];
            std::size_t& first = firstMarkFrame[v];
            while (first < kept.size() && t - kept[first].frame > longestElementGap) ++first;
            if (first > 256 && first * 2 > kept.size()) {
                kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(first));
                first = 0;
            }
            for (std::size_t at = first; at < kept.size(); ++at) {
                const std::size_t d = t - kept[at].frame;
                const double score = kept[at].score + priors.elementGap.at(static_cast<double>(d) * kept[at].perUnit);
                if (score > best || (score == best && d < bestLength)) {
                    best = score;
                    bestLength = d;
                }
            }
            if (best == Never) continue;
            gapsFound.push_back(GapFound{v, best, static_cast<std::uint32_t>(bestLength)});
            gapTop = std::max(gapTop, best);
        }

        // The marks, from the gaps of the nodes that have a live one in
        // reach. A state a Beam behind the best at this frame is dropped, so
        // that the searches need not look where nothing scores above that.
        double bestHere = gapTop;
        const std::size_t longest = std::min(t, mostMark);
        withGaps.erase(std::remove_if(withGaps.begin(), withGaps.end(),
                                      [&](std::size_t v) {
                                          const bool out = t - static_cast<std::size_t>(lastGap[v]) > longest;
                                          if (out) inGaps[v] = false;
                                          return out;
                                      }),
                       withGaps.end());
        for (const std::size_t v : withGaps)
            for (const int c : tree[v].child)
                if (c >= 0) top[static_cast<std::size_t>(c)] = Never;
        const std::size_t last = t / grid.chunk;
        const std::size_t cellStart = last * grid.chunk;
        const double tail = t > cellStart ? stretchEvidence(model, cellStart, t) : 0;
        // A mark within the cell where it ends is one stretch, whose
        // evidence is found once for every node it may follow.
        std::size_t d = 1;
        for (; d <= longest && t - d >= cellStart; ++d) {
            const std::size_t s = t - d;
            const double prior[2] = {priors.dit.at(static_cast<double>(d) * perUnit[s]), priors.dah.at(static_cast<double>(d) * perUnit[s])};
            const StretchTerms terms = stretchTerms(model, s, t);
            double evidence = Never;
            // The gaps kept at s.
            for (std::size_t at = frameBacks[s]; at < frameBacks[s + 1]; ++at) {
                if ((backs[at].state & 1U) != 0) continue;
                const std::size_t v = backs[at].state / 2;
                const double before = gapScore[v * ring + (s & mask)];
                for (int e = 0; e < 2; ++e) {
                    const int c = tree[v].child[e];
                    if (c < 0) continue;
                    const auto w = static_cast<std::size_t>(c);
                    // log I0(x) <= x: a start that cannot win even so needs no log.
                    const double bound = before + (terms.energy + terms.bessel) + prior[e] - MarkPenalty;
                    if (bound <= top[w] || bound < bestHere - Beam) continue;
                    if (evidence == Never) evidence = terms.energy + logBesselI0(terms.bessel);
                    const double score = before + evidence + prior[e] - MarkPenalty;
                    if (score > top[w]) {
                        top[w] = score;
                        topLength[w] = static_cast<std::uint32_t>(d);
                        bestHere = std::max(bestHere, score);
                    }
                }
            }
        }
        // A longer mark: its start's score, the cells to this one's, the
        // tail and its prior, searched for each node's dit and dah at once.
        const double throughCell = grid.wholeCells[last] + (t > cellStart ? tail : 0) - MarkPenalty;
        const std::size_t firstLong = d;
        for (const std::size_t v : withGaps) {
            double best[2] = {Never, Never};
            std::size_t bestLength[2] = {0, 0};
            const int child[2] = {tree[v].child[0], tree[v].child[1]};
            const auto tryMark = [&](std::size_t dLong, int e) {
                const std::size_t s = t - dLong;
                const double score = startScore[v * ring + (s & mask)] + markPrior[e]->at(static_cast<double>(dLong) * perUnit[s]);
                if (score > best[e] || (score == best[e] && dLong < bestLength[e])) {
                    best[e] = score;
                    bestLength[e] = dLong;
                }
            };
            for (int e = 0; e < 2; ++e)
                if (child[e] >= 0)
                    if (const std::size_t again = markLength[static_cast<std::size_t>(child[e])] + 1;
                        lastMark[static_cast<std::size_t>(child[e])] + 1 == static_cast<std::ptrdiff_t>(t) && again >= firstLong && again <= longest)
                        tryMark(again, e);
            for (std::size_t dLong = std::max(firstLong, t - static_cast<std::size_t>(lastGap[v])); dLong <= longest; ++dLong) {
                const std::size_t s = t - dLong, k = s / Span, rest = std::min(s % Span, longest - dLong);
                const double spanBest = startSpan[v * spans + (k & spanMask)];
                const double low = static_cast<double>(dLong) * lowPerUnit[k], high = static_cast<double>(dLong + rest) * highPerUnit[k];
                const double floor = bestHere - Beam - throughCell;
                for (int e = 0; e < 2; ++e)
                    if (child[e] >= 0 && spanBest + markPrior[e]->within(low, high) >= std::max(best[e], floor))
                        for (std::size_t d2 = dLong; d2 <= dLong + rest; ++d2) tryMark(d2, e);
                dLong += rest;
            }
            for (int e = 0; e < 2; ++e) {
                if (child[e] < 0 || best[e] == Never) continue;
                const auto w = static_cast<std::size_t>(child[e]);
                if (best[e] + throughCell > top[w]) {
                    top[w] = best[e] + throughCell;
                    topLength[w] = static_cast<std::uint32_t>(bestLength[e]);
                    bestHere = std::max(bestHere, top[w]);
                }
            }
        }
        const std::size_t searched = withGaps.size();
        for (const GapFound& found : gapsFound)
            if (found.score >= bestHere - Beam) {
                keepGap(found.node, t, found.score, found.length, found.node == 0 ? endFrom[t - found.length] : 0);
                if (!inGaps[found.node]) {
                    inGaps[found.node] = true;
                    withGaps.push_back(found.node);
                }
            }
        for (std::size_t i = 0; i < searched; ++i)
            for (const int c : tree[withGaps[i]].child) {
                if (c < 0) continue;
                const auto w = static_cast<std::size_t>(c);
                if (top[w] == Never || top[w] < bestHere - Beam) continue;
                keepMark(w, t, top[w], topLength[w]);
                if (tree[w].continues() && !inMarks[w]) {
                    inMarks[w] = true;
                    withMarks.push_back(w);
                }
            }
        frameBacks[t + 1] = backs.size();
    }

    // The way back, from the best state at the end: a gap between
    // characters, or a character's last mark; any state when neither is.
    std::size_t state = 0;
    double end = Never;
    for (std::size_t at = frameBacks[n]; at < frameBacks[n + 1]; ++at) {
        const CharacterBack& back = backs[at];
        const std::size_t v = back.state / 2;
        const bool mark = (back.state & 1U) != 0;
        const double score = mark ? markScore[v * ring + (n & mask)] + (tree[v].ends() ? endPrior[v] : -Beam)
                                  : gapScore[v * ring + (n & mask)] - (v == 0 ? 0 : Beam);
        if (score > end) {
            end = score;
            state = back.state;
        }
    }
    std::vector<KeySpan> timeline;
    if (kinds != nullptr) kinds->clear();
    for (std::size_t t = n; t > 0;) {
        const CharacterBack* back = nullptr;
        for (std::size_t at = frameBacks[t]; at < frameBacks[t + 1]; ++at)
            if (backs[at].state == state) back = &backs[at];
        const std::size_t d = back == nullptr ? t : std::clamp<std::size_t>(back->length, 1, t);
        const bool mark = (state & 1U) != 0;
        timeline.push_back(KeySpan{static_cast<double>(t - d) * frameSeconds, static_cast<double>(d) * frameSeconds, mark});
        const std::size_t v = state / 2;
        if (kinds != nullptr) {
            const auto parent = static_cast<std::size_t>(std::max(tree[v].parent, 0));
            kinds->push_back(!mark                                       ? (v == 0 ? SpanKind::EndGap : SpanKind::ElementGap)
                             : tree[parent].child[1] == static_cast<int>(v) ? SpanKind::Dah
                                                                            : SpanKind::Dit);
        }
        if (mark)
            state = static_cast<std::size_t>(tree[v].parent) * 2;
        else
            state = (v == 0 ? (back != nullptr ? std::size_t{back->from} : std::size_t{0}) : v) * 2 + 1;
        t -= d;
    }
    std::reverse(timeline.begin(), timeline.end());
    if (kinds != nullptr) std::reverse(kinds->begin(), kinds->end());
    return timeline;
}

// The segmentation of the frames into marks and gaps, alternating, that
// scores best: each mark's evidence and each segment's prior by its length
// against the local unit `unitFrames[t]`. A mark is at most `mostMark`
// frames; a gap longer than `mostGap` costs the prior's tail. The cells
// are sized by `cellUnit` frames a unit, when given (a piece of a recording
// takes the whole recording's), or else by the unit at the middle frame.
// With `byCharacters` the segmentation follows the tree of codes
// (decideCharacters) and tells in `kinds`, when given, what it took each
// span for.
std::vector<KeySpan> decideKey(const FrameModel& model, const std::vector<double>& unitFrames, const KeyPriors& priors,
                               double frameSeconds, double cellUnit = 0, bool byCharacters = false,
                               std::vector<SpanKind>* kinds = nullptr) {
    if (byCharacters) return decideCharacters(model, unitFrames, priors, frameSeconds, cellUnit, kinds);
    const DurationPrior& markPrior = priors.mark;
    const DurationPrior& gapPrior = priors.gap;
    const std::size_t mostMark = priors.mostMark, mostGap = priors.mostGap;
    const std::size_t n = model.sums.size() - 1;
    const MarksAhead ahead(model, unitFrames, frameSeconds, cellUnit);
    const GridEvidence& grid = ahead.grid;
    const std::vector<double>& perUnit = ahead.perUnit;
    const std::vector<double>& head = ahead.head;
    const std::vector<double>& headCellsBefore = ahead.headCellsBefore;
    constexpr double Never = -std::numeric_limits<double>::infinity();
    // best[s][t]: the best score of frames [0, t) ending with a segment of
    // state s (0 gap, 1 mark) that ends at t; length[s][t] its length.
    std::vector<double> best[2] = {std::vector<double>(n + 1, Never), std::vector<double>(n + 1, Never)};
    std::vector<std::uint32_t> length[2] = {std::vector<std::uint32_t>(n + 1, 0), std::vector<std::uint32_t>(n + 1, 0)};
    best[0][0] = 0;
    best[1][0] = 0;
    std::vector<double> startScore(n + 1, Never);
    startScore[0] = best[0][0] + head[0] - headCellsBefore[0];
    // The two searches over a segment's start below score a start by what
    // comes before it and the prior of the length alone. A span of starts
    // whose best score before them, plus the prior's highest value, stays
    // below the best found so far is passed over whole; a rounded sum never
    // exceeds the rounded sum of larger terms, so this skips only starts
    // that could neither win nor tie. Each search first tries the start the
    // same segment took one frame earlier, so that the best is found early;
    // a tie goes to the shorter segment, as the search from the shortest up
    // gives it.
    constexpr std::size_t Span = 16;
    const double gapMost = gapPrior.most(), markMost = markPrior.most();
    std::vector<double> gapSpanBest(n / Span + 1, Never), markSpanBest(n / Span + 1, Never);
    gapSpanBest[0] = best[1][0];
    markSpanBest[0] = startScore[0];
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
        // (A start that no segmentation reaches scores minus infinity, which
        // never wins: no test for it is needed.)
        const std::size_t longestGap = std::min(t, mostGap);
        const auto tryGap = [&](std::size_t d) {
            const std::size_t s = t - d;
            const double score = best[1][s] + gapPrior.at(static_cast<double>(d) * perUnit[s]);
            if (score > top || (score == top && d < topLength)) {
                top = score;
                topLength = d;
            }
        };
        if (const std::size_t again = length[0][t - 1] + 1; t > 1 && again <= longestGap) tryGap(again);
        for (std::size_t d = 1; d <= longestGap; ++d) {
            const std::size_t s = t - d;
            if (gapSpanBest[s / Span] + gapMost < top) {
                d += s % Span;  // on to the last start of the span before
                continue;
            }
            tryGap(d);
        }
        if (farBest != Never && farBest + gapPrior.tail > top) {
            top = farBest + gapPrior.tail;
            topLength = t - farStart;
        }
        best[0][t] = top;
        length[0][t] = static_cast<std::uint32_t>(topLength);
        startScore[t] = top + head[t] - headCellsBefore[t];
        markSpanBest[t / Span] = std::max(markSpanBest[t / Span], startScore[t]);
        // A mark: its evidence and its prior. A mark that starts in the
        // cell where it ends is one stretch; a longer one adds its head, the
        // whole cells between and its tail, each found once ahead.
        top = Never;
        topLength = 0;
        const std::size_t last = t / grid.chunk;
        const std::size_t cellStart = last * grid.chunk;
        const double tail = t > cellStart ? stretchEvidence(model, cellStart, t) : 0;
        const std::size_t longest = std::min(t, mostMark);
        std::size_t d = 1;
        for (; d <= longest && t - d >= cellStart; ++d) {
            const std::size_t s = t - d;
            if (best[0][s] == Never) continue;
            // log I0(x) <= x: a start that cannot win even so needs no log.
            const double prior = markPrior.at(static_cast<double>(d) * perUnit[s]);
            const StretchTerms terms = stretchTerms(model, s, t);
            if (best[0][s] + (terms.energy + terms.bessel) + prior - MarkPenalty <= top) continue;
            const double score = best[0][s] + (terms.energy + logBesselI0(terms.bessel)) + prior - MarkPenalty;
            if (score > top) {
                top = score;
                topLength = d;
            }
        }
        // A longer mark's score is its start's (the best before it, its head,
        // less the cells before), the cells to this one's and the tail, and
        // its prior: only the first and the last depend on where it starts.
        const double throughCell = grid.wholeCells[last] + (t > cellStart ? tail : 0) - MarkPenalty;
        double longTop = Never;
        std::size_t longLength = 0;
        const auto tryLongMark = [&](std::size_t dLong) {
            const std::size_t s = t - dLong;
            const double score = startScore[s] + markPrior.at(static_cast<double>(dLong) * perUnit[s]);
            if (score > longTop || (score == longTop && dLong < longLength)) {
                longTop = score;
                longLength = dLong;
            }
        };
        if (const std::size_t again = length[1][t - 1] + 1; t > 1 && again >= d && again <= longest) tryLongMark(again);
        for (; d <= longest; ++d) {
            const std::size_t s = t - d;
            if (markSpanBest[s / Span] + markMost < longTop) {
                d += s % Span;
                continue;
            }
            tryLongMark(d);
        }
        if (longTop + throughCell > top) {
            top = longTop + throughCell;
            topLength = longLength;
        }
        best[1][t] = top;
        length[1][t] = static_cast<std::uint32_t>(topLength);
        gapSpanBest[t / Span] = std::max(gapSpanBest[t / Span], best[1][t]);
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

// The local unit in frames at each of `frames` + 1 frames, from the
// elements of `reading`; `fallback` before its first element's unit is known.
std::vector<double> localUnits(const Decoding& reading, std::size_t frames, double fallback, double frameSeconds) {
    std::vector<double> unitFrames(frames + 1, fallback);
    std::size_t at = 0;
    const std::vector<Element>& elements = reading.elements;
    for (std::size_t t = 0; t <= frames && !elements.empty(); ++t) {
        const double time = static_cast<double>(t) * frameSeconds;
        while (at + 1 < elements.size() && elements[at + 1].start <= time) ++at;
        const Element& e = elements[at];
        if (e.units > 0) unitFrames[t] = e.length / e.units / frameSeconds;
    }
    return unitFrames;
}

// The priors of the marks and gaps from a reading's timing, and the longest
// mark and gap the model tries, in frames of the largest unit.
KeyPriors makePriors(const Timing& timing, const std::vector<double>& unitFrames) {
    const double dah = std::clamp(timing.dahRatio, 2.0, 6.0) * timing.weight * 2;
    const double dit = timing.weight * 2;
    const double characterGap = std::max(2.0, timing.characterGapUnits > 0 ? timing.characterGapUnits : 3.0);
    const double wordGap = std::max(characterGap * 1.5, timing.wordGapUnits > 0 ? timing.wordGapUnits : 7.0);
    const double elementGap = std::max(0.3, timing.elementGapUnits > 0 ? timing.elementGapUnits : 1.0);
    KeyPriors priors;
    priors.mark = makePrior({{dit, 0.55}, {dah, 0.45}}, MarkSpread, dah * 2 + 2, 1e-3, std::log(1e-4));
    priors.gap = makePrior({{elementGap, 0.6}, {characterGap, 0.3}, {wordGap, 0.1}}, GapSpread, characterGap * 2 + 2, 1e-3,
                           std::log(0.1 / wordGap));
    priors.dit = makePrior({{dit, 1}}, MarkSpread, dah * 2 + 2, 1e-3, std::log(1e-4));
    priors.dah = makePrior({{dah, 1}}, MarkSpread, dah * 2 + 2, 1e-3, std::log(1e-4));
    priors.elementGap = makePrior({{elementGap, 1}}, GapSpread, characterGap * 2 + 2, 1e-4, std::log(1e-4));
    priors.endGap = makePrior({{characterGap, 0.75}, {wordGap, 0.25}}, GapSpread, characterGap * 2 + 2, 1e-3, std::log(0.25 / wordGap));
    double largestUnit = 0;
    for (double u : unitFrames) largestUnit = std::max(largestUnit, u);
    priors.mostGap = static_cast<std::size_t>(std::ceil(largestUnit * (characterGap * 2 + 2)));
    priors.mostElementGap = std::min(priors.mostGap, static_cast<std::size_t>(std::ceil(largestUnit * (elementGap * 2 + 2))));
    priors.mostMark = static_cast<std::size_t>(std::ceil(largestUnit * (dah * 2 + 2)));
    return priors;
}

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
    // About 2^16 of the gaps' blocks are starts: a cost near a hundredth of
    // the decoding's, and a chance error of each correlation near 0.004.
    constexpr std::size_t Starts = std::size_t{1} << 16;
    const std::size_t n = std::min(blocks.size(), inside.size());
    const auto gapBlocks = static_cast<std::size_t>(std::count(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(n), 0));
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
        if (pairs[k] < 100) continue;
        const double r = power[k] / pairs[k] / (power[0] / pairs[0]);
        // Five standard errors of a correlation of white noise.
        if (std::fabs(r) > 5 / std::sqrt(pairs[k])) {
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

namespace {

// ---- the segmentation in pieces, at once ----

// A long recording's frames are decided in pieces, all at once: cut in the
// middle of the long gaps the reading before found, each piece at least
// PieceUnits long, and each decided over OverlapUnits more on both sides,
// of which only its own frames are kept. The model's best segmentation
// forgets where it started within a character or two, so the overlap
// decides the frames near a cut as the whole recording's run would, and a
// piece needs no state given at its ends. The cuts follow from the data
// alone, never from the cores, so the timeline is the same on any machine.
constexpr double PieceUnits = 300;
constexpr double OverlapUnits = 40;
// A gap at least this long is a word's or longer, where a cut falls far
// from any mark.
constexpr double CutGapUnits = 5;

struct Piece {
    std::size_t begin = 0, end = 0;  // the frames decided
    std::size_t from = 0, to = 0;    // the frames kept
};

// The pieces of `frames` frames, cut in the middle of the long gaps of
// `reading`. A piece decided starts on the grid of the cells the whole
// recording's run would have (`cellFrames` frames a cell), so that a mark's
// stretches are the same in both.
std::vector<Piece> cutIntoPieces(const std::vector<KeySpan>& reading, double unitSeconds, double frameSeconds,
                                 std::size_t frames, std::size_t cellFrames) {
    const auto unitsToFrames = [&](double units) {
        return static_cast<std::size_t>(std::ceil(units * unitSeconds / frameSeconds));
    };
    const std::size_t least = unitsToFrames(PieceUnits), overlap = unitsToFrames(OverlapUnits);
    std::vector<std::size_t> cuts{0};
    for (const KeySpan& span : reading) {
        if (span.down || span.length < CutGapUnits * unitSeconds) continue;
        const auto cut = static_cast<std::size_t>(std::llround((span.start + span.length / 2) / frameSeconds));
        if (cut >= cuts.back() + least && cut + least / 2 <= frames) cuts.push_back(cut);
    }
    cuts.push_back(frames);
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        Piece piece;
        piece.from = cuts[i];
        piece.to = cuts[i + 1];
        piece.begin = piece.from > overlap ? (piece.from - overlap) / cellFrames * cellFrames : 0;
        piece.end = std::min(frames, piece.to + overlap);
        pieces.push_back(piece);
    }
    return pieces;
}

// The frames [begin, end) of a model and of its units, as decideKey takes
// them: the prefix sums keep their values, since only their differences
// count, so each sum over frames is the very one of the whole. Every
// field a frame of FrameModel has is sliced here: one left out fails the
// test that holds the pieces to the whole run.
FrameModel pieceOf(const FrameModel& model, std::size_t begin, std::size_t end) {
    FrameModel piece;
    piece.frameBlocks = model.frameBlocks;
    const auto first = static_cast<std::ptrdiff_t>(begin), last = static_cast<std::ptrdiff_t>(end + 1);
    piece.sums.assign(model.sums.begin() + first, model.sums.begin() + last);
    piece.amplitude.assign(model.amplitude.begin() + first, model.amplitude.begin() + last);
    piece.noise.assign(model.noise.begin() + first, model.noise.begin() + last);
    piece.least.assign(model.least.begin() + first, model.least.begin() + last);
    return piece;
}

// A span in whole frames of the recording, and what the model took it for.
struct FrameSpan {
    std::size_t start = 0, length = 0;
    bool down = false;
    SpanKind kind = SpanKind::EndGap;
};

// decideKey over the pieces of `reading`'s long gaps, at once, and the
// pieces' kept frames joined into one timeline: a span cut at a piece's
// edge and continued in the next, of the same state, is one span. With
// `byCharacters`, each piece follows the tree of codes, and `kinds` (when
// given) tells what each joined span was taken for; a gap joined at a cut,
// which lies in the middle of a long gap, ends a character if either part
// did.
std::vector<KeySpan> decideInPieces(const FrameModel& model, const std::vector<double>& unitFrames, const KeyPriors& priors,
                                    double frameSeconds, const std::vector<KeySpan>& reading, double unitSeconds,
                                    Segmentation segmentation, bool byCharacters = false,
                                    std::vector<SpanKind>* kinds = nullptr) {
    if (segmentation == Segmentation::Whole) return decideKey(model, unitFrames, priors, frameSeconds, 0, byCharacters, kinds);
    const std::size_t frames = model.sums.size() - 1;
    const std::vector<Piece> pieces =
        cutIntoPieces(reading, unitSeconds, frameSeconds, frames, cellFramesOf(unitFrames[frames / 2], frameSeconds));
    if (pieces.size() <= 1) return decideKey(model, unitFrames, priors, frameSeconds, 0, byCharacters, kinds);
    std::vector<std::vector<FrameSpan>> kept(pieces.size());
    runParts(pieces.size(), [&](std::size_t i) {
        const Piece& piece = pieces[i];
        const std::vector<double> units(unitFrames.begin() + static_cast<std::ptrdiff_t>(piece.begin),
                                        unitFrames.begin() + static_cast<std::ptrdiff_t>(piece.end + 1));
        std::vector<SpanKind> pieceKinds;
        const std::vector<KeySpan> decided = decideKey(pieceOf(model, piece.begin, piece.end), units, priors, frameSeconds,
                                                       unitFrames[frames / 2], byCharacters, &pieceKinds);
        std::size_t at = piece.begin;
        for (std::size_t k = 0; k < decided.size(); ++k) {
            const KeySpan& span = decided[k];
            const auto length = static_cast<std::size_t>(std::llround(span.length / frameSeconds));
            const std::size_t from = std::max(at, piece.from), to = std::min(at + length, piece.to);
            const SpanKind kind = k < pieceKinds.size() ? pieceKinds[k] : (span.down ? SpanKind::Dit : SpanKind::EndGap);
            if (from < to) kept[i].push_back(FrameSpan{from, to - from, span.down, kind});
            at += length;
        }
    });
    std::vector<FrameSpan> joined;
    for (const std::vector<FrameSpan>& spans : kept)
        for (const FrameSpan& span : spans) {
            if (!joined.empty() && joined.back().down == span.down) {
                joined.back().length += span.length;
                if (span.kind == SpanKind::EndGap) joined.back().kind = SpanKind::EndGap;
            } else {
                joined.push_back(span);
            }
        }
    std::vector<KeySpan> timeline;
    timeline.reserve(joined.size());
    if (kinds != nullptr) kinds->clear();
    for (const FrameSpan& span : joined) {
        timeline.push_back(KeySpan{static_cast<double>(span.start) * frameSeconds,
                                   static_cast<double>(span.length) * frameSeconds, span.down});
        if (kinds != nullptr && byCharacters) kinds->push_back(span.kind);
    }
    return timeline;
}

}  // namespace

DetectedKey detectKey(const Audio& audio, std::optional<int> toneHz, Segmentation segmentation) {
    DetectedKey key;
    if (audio.sampleRate <= 0 || audio.size() == 0) return key;
    const Pitch pitch = findPitch(audio, toneHz);
    if (pitch.hz <= 0 || pitch.prominence < pitch.needed) return key;
    double hz = pitch.hz;
    Baseband base = mixDown(audio, hz);
    if (base.blocks.size() < 16) return key;
    refinePitch(base, hz, 1, pitch.binHz);
    refinePitch(base, hz, 8, pitch.binHz);
    followPitch(base);
    key.toneHz = hz;
    const double T = base.blockSeconds;

    // The first reading, with a filter of 40 ms, then again with one of half
    // the unit each reading finds, until the unit settles.
    std::vector<KeySpan> first;
    double unitSeconds = 0.04;
    Levels levels;
    Decoding reading;
    {
        // Each reading's buffers are the recording's length: they are kept
        // from one reading to the next.
        const ComplexArray sums = runningSums(base);
        Readings values, middle;
        for (int round = 0; round < 4; ++round) {
            const auto filter = static_cast<std::size_t>(std::max(1.0, std::round((round == 0 ? 1.0 : 0.5) * unitSeconds / T)));
            envelope(sums, filter, values);
            levels = globalLevels(values);
            // The squelch: a key-down level that stands clear of the key-up one.
            if (!(levels.high > 2.0 * levels.low) || levels.high <= 0) return key;
            // The local levels are learnt in stretches of 40 units (and at
            // least 3 s), which noise needs for levels it does not move. A
            // fade of a few seconds moves the levels within such a stretch,
            // and the marks in its trough fall under the stretch's midpoint:
            // where the keyed level stands well clear of the key-up one
            // (from about 0 dB up), stretches of 12 units follow it.
            const bool clear = levels.high > 10 * levels.floor;
            const auto stretch = static_cast<std::size_t>(clear ? std::max(0.5, 12 * unitSeconds) / T
                                                                : std::max(3.0, 40 * unitSeconds) / T);
            localMidpoints(values, levels, stretch, middle);
            first = thresholdTimeline(values, middle, T, static_cast<double>(filter) * T / 2);
            if (!holdsMorse(first)) return key;
            reading = readTimeline(first, hz);
            if (!reading.found) return key;
            const double found = std::clamp(reading.timing.unitSeconds, 0.012, 1.5);
            const bool settled = round > 0 && std::fabs(found - unitSeconds) < 0.05 * unitSeconds;
            unitSeconds = found;
            if (settled) break;
        }
    }

    // The model: frames of about a tenth of a unit; the key-down amplitude
    // and the noise of a block learnt in stretches of the recording from
    // the blocks the first reading put well inside its marks and its gaps.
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
        const double margin = 0.3 * unitSeconds;
        for (const KeySpan& span : first) {
            const double from = span.start + margin, to = span.start + span.length - margin;
            if (to <= from) continue;
            const auto begin = static_cast<std::size_t>(std::max(0.0, from / T));
            const auto end = std::min(blocks, static_cast<std::size_t>(to / T));
            for (std::size_t b = begin; b < end; ++b) inside[b] = span.down ? 1 : 0;
        }
        const std::size_t stretchFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::max(3.0, 40 * unitSeconds) / frameSeconds));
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
        const double globalAmplitude = std::sqrt(std::max(1e-9 * globalNoise, (count[1] > 0 ? power[1] / static_cast<double>(count[1]) : 0) - globalNoise));
        model.amplitude.assign(frames + 1, globalAmplitude);
        model.noise.assign(frames + 1, std::max(globalNoise, 1e-12));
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
        inParts(stretches, [&](std::size_t from, std::size_t to) {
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
                const double noise = c[0] * 10 >= (end - begin) * frameBlocks ? p[0] / static_cast<double>(c[0]) : globalNoise;
                const double keyed = c[1] * 20 >= (end - begin) * frameBlocks ? p[1] / static_cast<double>(c[1]) - noise : globalAmplitude * globalAmplitude;
                centres[i] = static_cast<double>(begin + end) / 2;
                amplitudes[i] = std::sqrt(std::max(keyed, 0.01 * globalAmplitude * globalAmplitude));
                noises[i] = std::max(noise, 1e-12);
            }
        }, StretchesAPart);
        // `at` is the last centre below the frame, or the first.
        inParts(frames + 1, [&](std::size_t from, std::size_t to) {
            const auto below = std::lower_bound(centres.begin(), centres.end(), static_cast<double>(from));
            std::size_t at = below == centres.begin() ? 0 : static_cast<std::size_t>(below - centres.begin()) - 1;
            for (std::size_t t = from; t < to; ++t) {
                const double x = static_cast<double>(t);
                while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
                double share = 0;
                if (at + 1 < centres.size() && x > centres[at]) share = (x - centres[at]) / (centres[at + 1] - centres[at]);
                const std::size_t next = std::min(at + 1, centres.size() - 1);
                model.amplitude[t] = amplitudes[at] + share * (amplitudes[next] - amplitudes[at]);
                model.noise[t] = noises[at] + share * (noises[next] - noises[at]);
            }
        });
        // The noise's growth, where the spectrum shows the noise narrowed:
        // white noise has none to measure, and in a fade's trough the first
        // reading misses marks whose faint tone in its gaps would count as
        // noise alike from block to block (fading to 0 dB made it 2.5 to 8).
        const double growth = pitch.narrowing > NarrowedNoise
                                  ? noiseGrowth(base.blocks, inside,
                                                std::min<std::size_t>(512, static_cast<std::size_t>(MostCoherentSeconds / T)))
                                  : 1.0;
        for (double& noise : model.noise) noise *= growth;
        // The least amplitude a stretch is scored at: a dit at it still
        // holds LeastDitEvidence nats over the noise, so that the noise's
        // own swells seldom reach it; never under LeastShare of the level. In
        // deep noise that is the level itself, and the model is as before.
        const double unitBlocks = unitSeconds / T;
        model.least.resize(frames + 1);
        inParts(frames + 1, [&](std::size_t from, std::size_t to) {
            for (std::size_t t = from; t < to; ++t) {
                const double a = model.amplitude[t];
                const double v = std::max(model.noise[t], a * a * 1e-4);
                model.least[t] = a * std::clamp(std::sqrt(LeastDitEvidence * v / (unitBlocks * a * a)), LeastShare, 1.0);
            }
        });
    }
    // The model runs twice: the first reading's gaps and units are those of
    // a bare threshold, which in deep noise shortens marks and lengthens
    // gaps, so the model decides once with them, and again with the units
    // and lengths of its own reading. The first run only learns the lengths,
    // which the averages of many marks give: it decides on frames
    // LearningStride times as long, which costs it a square of that less.
    const std::vector<double> unitFrames = localUnits(reading, frames, unitSeconds / frameSeconds, frameSeconds);
    const std::size_t stride = LearningStride;
    const std::size_t coarse = frames / stride;
    FrameModel learning;
    learning.frameBlocks = model.frameBlocks * stride;
    learning.sums.reserve(coarse + 1);
    learning.amplitude.reserve(coarse + 1);
    learning.least.reserve(coarse + 1);
    learning.noise.reserve(coarse + 1);
    std::vector<double> learningUnits(coarse + 1);
    for (std::size_t t = 0; t <= coarse; ++t) {
        learning.sums.push_back(model.sums[t * stride]);
        learning.amplitude.push_back(model.amplitude[t * stride]);
        learning.noise.push_back(model.noise[t * stride]);
        learning.least.push_back(model.least[t * stride]);
        learningUnits[t] = unitFrames[t * stride] / static_cast<double>(stride);
    }
    const double learningSeconds = frameSeconds * static_cast<double>(stride);
    const std::vector<KeySpan> once = decideInPieces(learning, learningUnits, makePriors(reading.timing, learningUnits),
                                                     learningSeconds, first, unitSeconds, segmentation);
    if (!holdsMorse(once)) return key;
    const Decoding again = readTimeline(once, hz);
    if (!again.found) return key;
    const std::vector<double> secondUnits = localUnits(again, frames, unitSeconds / frameSeconds, frameSeconds);
    std::vector<KeySpan> decided = decideInPieces(model, secondUnits, makePriors(again.timing, secondUnits), frameSeconds,
                                                  once, unitSeconds, segmentation, true, &key.kinds);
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
    return readTimeline(std::move(key.timeline), key.toneHz, key.kinds);
}

}  // namespace plor::decode

