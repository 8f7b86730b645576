// The character search: the key's states decided together with the
// characters they make, by the place in the tree of codes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "decode/codes.hpp"
#include "decode/key_search.hpp"

namespace plor::decode {
namespace {

// One state at one frame, for the way back: a gap (inside the code of
// `node`, or between characters when `node` is the root) or a mark that
// ends at `node`; `length` frames; `from` the mark's node before a gap
// between characters.
struct CharacterBack {
    std::uint16_t state;  // node * 2, plus 1 for a mark
    std::uint16_t from;
    std::uint32_t length;
};

}  // namespace

std::vector<double> characterEndPriors() {
    const std::vector<CodeNode>& tree = codeTree();
    std::vector<double> endPrior(tree.size(), -std::numeric_limits<double>::infinity());
    double characters = 0, prosigns = 0;
    for (const CodeNode& node : tree) (node.character != 0 ? characters : prosigns) += node.ends() ? 1 : 0;
    for (std::size_t v = 0; v < tree.size(); ++v)
        if (tree[v].ends())
            endPrior[v] =
                tree[v].character != 0 ? std::log((1 - ProsignShare) / characters) : std::log(ProsignShare / prosigns);
    return endPrior;
}

// The segmentation of searchMarksAndGaps with the place in the tree of codes in its
// state: a mark goes to a node's dit or dah child under the dit's or the
// dah's prior, a gap inside a character follows only a node with children,
// and a gap that ends a character or a word only a node that is one, with
// that character's prior. The segmentation and the characters are so
// decided together, and a dit lost inside a character, which makes two
// characters of one, costs a character's prior. The states that fall a
// Beam behind the best of their kind at a frame are dropped; the scores are
// kept for the frames a segment can reach back over only.
std::vector<KeySpan> searchCharacters(const FrameModel& model, const std::vector<double>& unitFrames,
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
    const std::vector<double> endPrior = characterEndPriors();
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
            if (const std::size_t again = gapLength[0] + 1;
                t > 1 && lastGap[0] + 1 == static_cast<std::ptrdiff_t>(t) && again <= longestGap)
                tryGap(again);
            for (std::size_t d = 1; d <= longestGap; ++d) {
                const std::size_t s = t - d, k = s / Span, rest = std::min(s % Span, longestGap - d);
                if (endSpan[k] + priors.endGap.within(static_cast<double>(d) * lowPerUnit[k],
                                                      static_cast<double>(d + rest) * highPerUnit[k]) >=
                    best)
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
                                           const bool out =
                                               t - static_cast<std::size_t>(lastMark[v]) > longestElementGap;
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
            const double prior[2] = {priors.dit.at(static_cast<double>(d) * perUnit[s]),
                                     priors.dah.at(static_cast<double>(d) * perUnit[s])};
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
                const double score =
                    startScore[v * ring + (s & mask)] + markPrior[e]->at(static_cast<double>(dLong) * perUnit[s]);
                if (score > best[e] || (score == best[e] && dLong < bestLength[e])) {
                    best[e] = score;
                    bestLength[e] = dLong;
                }
            };
            for (int e = 0; e < 2; ++e)
                if (child[e] >= 0)
                    if (const std::size_t again = markLength[static_cast<std::size_t>(child[e])] + 1;
                        lastMark[static_cast<std::size_t>(child[e])] + 1 == static_cast<std::ptrdiff_t>(t) &&
                        again >= firstLong && again <= longest)
                        tryMark(again, e);
            for (std::size_t dLong = std::max(firstLong, t - static_cast<std::size_t>(lastGap[v])); dLong <= longest;
                 ++dLong) {
                const std::size_t s = t - dLong, k = s / Span, rest = std::min(s % Span, longest - dLong);
                const double spanBest = startSpan[v * spans + (k & spanMask)];
                const double low = static_cast<double>(dLong) * lowPerUnit[k],
                             high = static_cast<double>(dLong + rest) * highPerUnit[k];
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
        timeline.push_back(
            KeySpan{static_cast<double>(t - d) * frameSeconds, static_cast<double>(d) * frameSeconds, mark});
        const std::size_t v = state / 2;
        if (kinds != nullptr) {
            const auto parent = static_cast<std::size_t>(std::max(tree[v].parent, 0));
            kinds->push_back(!mark ? (v == 0 ? SpanKind::EndGap : SpanKind::ElementGap)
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

}  // namespace plor::decode
