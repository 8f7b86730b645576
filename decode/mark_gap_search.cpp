// The two-state search: the key's marks and gaps, alternating, under the
// priors of any mark and any gap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "decode/key_search.hpp"

namespace plor::decode {

// The segmentation of the frames into marks and gaps, alternating, that
// scores best: each mark's evidence and each segment's prior by its length
// against the local unit. It tells no kinds.
std::vector<KeySpan> searchMarksAndGaps(const FrameModel& model, const std::vector<double>& unitFrames,
                                        const KeyPriors& priors, double frameSeconds, double cellUnit,
                                        std::vector<SpanKind>* kinds) {
    if (kinds != nullptr) kinds->clear();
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
        timeline.push_back(
            KeySpan{static_cast<double>(t - d) * frameSeconds, static_cast<double>(d) * frameSeconds, state == 1});
        t -= d;
        state = 1 - state;
    }
    std::reverse(timeline.begin(), timeline.end());
    return timeline;
}

}  // namespace plor::decode
