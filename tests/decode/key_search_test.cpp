// The key's pruned searches held to exhaustive ones. Each search passes
// over spans of starts by a bound, and the character search also drops the
// states a beam behind the best; the references here try every length from
// every state at every frame, by the same scores written plainly (a mark's
// evidence the sum of its stretches in the cells of the grid). On short
// frame models, keyed by hand here with noise of a fixed seed, both must
// find the very same timeline, and the character search the same kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decode/codes.hpp"
#include "decode/key_search.hpp"

namespace plor::decode {
namespace {

constexpr double Never = -std::numeric_limits<double>::infinity();
constexpr std::size_t UnitFrames = 10;
constexpr double FrameSeconds = 0.006;  // a unit of 60 ms: 20 wpm

struct SearchCase {
    const char* name;
    const char* keying;  // '=' a unit down, '.' a unit up
    double noise;        // the noise's deviation a block, against a tone of 1
    double jitter;       // each unit's length moves by this share at most
    unsigned seed;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// The frame model of `c`: a frame a block, a tone of amplitude 1 at a fixed
// phase while keyed, complex Gaussian noise throughout; levels as the
// builder would learn them.
FrameModel modelOf(const SearchCase& c) {
    std::mt19937 random(c.seed);
    std::normal_distribution<double> gauss(0, c.noise / std::sqrt(2.0));
    std::uniform_real_distribution<double> stretch(1 - c.jitter, 1 + c.jitter);
    const Complex tone = std::polar(1.0, 0.7);
    std::vector<Complex> frames;
    for (const char* p = c.keying; *p != 0;) {
        const char state = *p;
        std::size_t units = 0;
        for (; *p == state; ++p) ++units;
        const auto length =
            static_cast<std::size_t>(std::lround(static_cast<double>(units * UnitFrames) * stretch(random)));
        for (std::size_t k = 0; k < length; ++k)
            frames.push_back((state == '=' ? tone : Complex(0, 0)) + Complex(gauss(random), gauss(random)));
    }
    FrameModel model;
    model.sums.assign(frames.size() + 1, Complex(0, 0));
    for (std::size_t t = 0; t < frames.size(); ++t) model.sums[t + 1] = model.sums[t] + frames[t];
    const double v = std::max(c.noise * c.noise, 1e-4);
    model.amplitude.assign(frames.size() + 1, 1.0);
    model.noise.assign(frames.size() + 1, v);
    const double least = std::clamp(std::sqrt(MinDitEvidence * v / static_cast<double>(UnitFrames)), MinShare, 1.0);
    model.least.assign(frames.size() + 1, least);
    return model;
}

KeyPriors priorsOf(const std::vector<double>& unitFrames) {
    Timing timing;
    timing.weight = 0.5;
    timing.dahRatio = 3;
    timing.elementGapUnits = 1;
    timing.characterGapUnits = 3;
    timing.wordGapUnits = 7;
    return makePriors(timing, unitFrames);
}

// A mark's evidence over [s, t): its stretches in the cells of the grid.
double markEvidence(const FrameModel& model, std::size_t chunk, std::size_t s, std::size_t t) {
    double sum = 0;
    for (std::size_t from = s; from < t;) {
        const std::size_t to = std::min(t, (from / chunk + 1) * chunk);
        sum += stretchEvidence(model, from, to);
        from = to;
    }
    return sum;
}

struct Best {
    double score = Never;
    std::size_t length = 0;
    std::size_t from = 0;  // the state before, where the search needs it
};

void offer(Best& best, double score, std::size_t length, std::size_t from = 0) {
    if (score > best.score || (score == best.score && length < best.length)) best = Best{score, length, from};
}

// Every mark and gap, alternating, at every length.
std::vector<KeySpan> everyMarkAndGap(const FrameModel& model, const std::vector<double>& unitFrames,
                                     const KeyPriors& priors) {
    const std::size_t n = model.sums.size() - 1;
    const std::size_t chunk = cellFramesOf(unitFrames[n / 2], FrameSeconds);
    std::vector<Best> gap(n + 1), mark(n + 1);
    gap[0].score = mark[0].score = 0;
    for (std::size_t t = 1; t <= n; ++t) {
        for (std::size_t d = 1; d <= t; ++d) {
            const std::size_t s = t - d;
            const double units = static_cast<double>(d) / unitFrames[s];
            offer(gap[t], mark[s].score + (d <= priors.mostGap ? priors.gap.at(units) : priors.gap.tail), d);
            if (d <= priors.mostMark && gap[s].score != Never)
                offer(mark[t], gap[s].score + markEvidence(model, chunk, s, t) + priors.mark.at(units) - MarkPenalty,
                      d);
        }
    }
    std::vector<KeySpan> timeline;
    bool down = mark[n].score > gap[n].score;
    for (std::size_t t = n; t > 0; down = !down) {
        const std::size_t d = std::max<std::size_t>(1, (down ? mark : gap)[t].length);
        timeline.push_back(
            KeySpan{static_cast<double>(t - d) * FrameSeconds, static_cast<double>(d) * FrameSeconds, down});
        t -= d;
    }
    std::reverse(timeline.begin(), timeline.end());
    return timeline;
}

// Every state of the tree of codes, every length, no beam.
std::vector<KeySpan> everyCharacter(const FrameModel& model, const std::vector<double>& unitFrames,
                                    const KeyPriors& priors, std::vector<SpanKind>& kinds) {
    const std::vector<CodeNode>& tree = codeTree();
    const std::vector<double> endPrior = characterEndPriors();
    const std::size_t n = model.sums.size() - 1, nodes = tree.size();
    const std::size_t chunk = cellFramesOf(unitFrames[n / 2], FrameSeconds);
    std::vector<std::vector<Best>> gap(n + 1, std::vector<Best>(nodes)), mark(n + 1, std::vector<Best>(nodes));
    std::vector<Best> end(n + 1);  // the best end of a character; `from` its node
    const auto ending = [&](std::size_t t) {
        for (std::size_t w = 1; w < nodes; ++w)
            if (tree[w].ends() && mark[t][w].score + endPrior[w] > end[t].score)
                end[t] = Best{mark[t][w].score + endPrior[w], 0, w};
    };
    for (std::size_t v = 0; v < nodes; ++v) {
        if (tree[v].continues()) gap[0][v].score = 0;
        if (v > 0) mark[0][v].score = 0;
    }
    ending(0);
    for (std::size_t t = 1; t <= n; ++t) {
        for (std::size_t d = 1; d <= t; ++d) {
            const std::size_t s = t - d;
            const double units = static_cast<double>(d) / unitFrames[s];
            if (end[s].score != Never)
                offer(gap[t][0], end[s].score + (d <= priors.mostGap ? priors.endGap.at(units) : priors.endGap.tail), d,
                      end[s].from);
            for (std::size_t v = 1; v < nodes; ++v)
                if (tree[v].continues() && d <= priors.mostElementGap && mark[s][v].score != Never)
                    offer(gap[t][v], mark[s][v].score + priors.elementGap.at(units), d);
            if (d > priors.mostMark) continue;
            const double evidence = markEvidence(model, chunk, s, t);
            for (std::size_t v = 0; v < nodes; ++v) {
                if (gap[s][v].score == Never) continue;
                for (int e = 0; e < 2; ++e)
                    if (const int c = tree[v].child[e]; c >= 0)
                        offer(mark[t][static_cast<std::size_t>(c)],
                              gap[s][v].score + evidence + (e == 0 ? priors.dit : priors.dah).at(units) - MarkPenalty,
                              d);
            }
        }
        ending(t);
    }
    // The end as the search takes it: a gap between characters or a
    // character's last mark, any other state a beam behind.
    std::size_t node = 0;
    bool down = false;
    double best = Never;
    for (std::size_t v = 0; v < nodes; ++v) {
        if (gap[n][v].score - (v == 0 ? 0 : Beam) > best)
            best = gap[n][v].score - (v == 0 ? 0 : Beam), node = v, down = false;
        if (v > 0 && mark[n][v].score + (tree[v].ends() ? endPrior[v] : -Beam) > best)
            best = mark[n][v].score + (tree[v].ends() ? endPrior[v] : -Beam), node = v, down = true;
    }
    std::vector<KeySpan> timeline;
    kinds.clear();
    for (std::size_t t = n; t > 0;) {
        const Best& here = (down ? mark : gap)[t][node];
        const std::size_t d = std::clamp<std::size_t>(here.length, 1, t);
        timeline.push_back(
            KeySpan{static_cast<double>(t - d) * FrameSeconds, static_cast<double>(d) * FrameSeconds, down});
        const auto parent = static_cast<std::size_t>(std::max(tree[node].parent, 0));
        kinds.push_back(!down ? (node == 0 ? SpanKind::EndGap : SpanKind::ElementGap)
                        : tree[parent].child[1] == static_cast<int>(node) ? SpanKind::Dah
                                                                          : SpanKind::Dit);
        if (down) {
            node = parent;
        } else if (node == 0) {
            node = here.from;
        }
        down = !down;
        t -= d;
    }
    std::reverse(timeline.begin(), timeline.end());
    std::reverse(kinds.begin(), kinds.end());
    return timeline;
}

std::string shown(const std::vector<KeySpan>& timeline) {
    std::string text;
    for (const KeySpan& span : timeline)
        text += (span.down ? "=" : ".") + std::to_string(std::lround(span.length / FrameSeconds)) + " ";
    return text;
}

class PrunedSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(PrunedSearch, FindsWhatTheExhaustiveOneFinds) {
    const FrameModel model = modelOf(GetParam());
    const std::vector<double> unitFrames(model.sums.size(), static_cast<double>(UnitFrames));
    const KeyPriors priors = priorsOf(unitFrames);

    std::vector<SpanKind> told{SpanKind::Dit};
    const std::vector<KeySpan> twoStates = searchMarksAndGaps(model, unitFrames, priors, FrameSeconds, 0, &told);
    EXPECT_EQ(shown(twoStates), shown(everyMarkAndGap(model, unitFrames, priors))) << "the two-state search";
    EXPECT_TRUE(told.empty()) << "the two-state search tells no kinds";

    std::vector<SpanKind> kinds, everyKind;
    const std::vector<KeySpan> characters = searchCharacters(model, unitFrames, priors, FrameSeconds, 0, &kinds);
    EXPECT_EQ(shown(characters), shown(everyCharacter(model, unitFrames, priors, everyKind))) << "the character search";
    EXPECT_EQ(kinds, everyKind) << "the character search's kinds";
}

// PARIS and a figure at 20 wpm: keyed exactly, by an uneven hand, and in
// noise from where every element stands clear down to where the searches'
// bounds and beam prune most (a block's noise twice the tone's amplitude).
INSTANTIATE_TEST_SUITE_P(
    ShortKeyings, PrunedSearch,
    testing::Values(
        SearchCase{"clean", "...=.===.===.=...=.===...=.===.=...=.=...=.=.=.......===.===.=.=.=...", 0, 0, 1},
        SearchCase{"uneven hand", "...=.===.===.=...=.===...=.===.=...=.=...=.=.=.......===.===.=.=.=...", 0.05, 0.3,
                   2},
        SearchCase{"moderate noise", "...=.===.===.=...=.===...=.===.=...=.=...=.=.=.......===.===.=.=.=...", 1.0, 0.1,
                   3},
        SearchCase{"deep noise", "...=.===.===.=...=.===...=.===.=...=.=...=.=.=.......===.===.=.=.=...", 2.0, 0.1, 4},
        SearchCase{"starts keyed", "===.=.=...=.===.=......===.=.===", 0.5, 0.1, 5}),
    [](const testing::TestParamInfo<SearchCase>& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace plor::decode
