// The key's duration priors, each a named row: which lengths it peaks at and
// with what shares, the floor that lets any other length through, and the
// tail beyond its table.
#include "decode/duration_priors.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "decode/envelope.hpp"
#include "text/morse_timing.hpp"

namespace plor::decode {
namespace {

// The density a length far from every peak keeps: a thousandth, so that a
// length no prior expects costs about seven nats, not an impossibility.
constexpr double Floor = 1e-3;
// A gap inside a character keeps a tenth of that: a gap of two units or
// three is one that ends a character far more often than a stretched one.
constexpr double ElementGapFloor = 1e-4;
// A mark or an element gap longer than the table is all but never Morse.
const double FarTail = std::log(1e-4);

// The shares of the kinds among the lengths: about as many dits as dahs in
// the alphabet (a few more dits), and about as many gaps inside characters
// as all the others, one in four of the gaps that end a character being a
// word's.
constexpr double DitShare = 0.55, DahShare = 0.45;
constexpr double ElementGapShare = 0.6, CharacterGapShare = 0.3, WordGapShare = 0.1;
constexpr double CharacterEndShare = 0.75, WordEndShare = 0.25;

// The readings' learnt lengths are held to what a sending can be: a dah of
// 2 to 6 dits, a character gap of at least two units and a word gap half as
// long again, an element gap of at least 0.3 of a unit.
constexpr double MinDahRatio = 2.0, MaxDahRatio = 6.0;
constexpr double MinCharacterGap = 2.0;
constexpr double MinWordOverCharacterGap = 1.5;
constexpr double MinElementGap = 0.3;

// A table reaches twice its longest peak and two units more, where the
// longest a mark or a gap is tried.
double tableEnd(double longestPeak) { return longestPeak * 2 + 2; }

}  // namespace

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
    for (std::size_t i = prior.from.size() - 1; i > 0; --i)
        prior.from[i - 1] = std::max(prior.from[i - 1], prior.from[i]);
    return prior;
}

KeyPriors makePriors(const Timing& timing, const std::vector<double>& unitFrames) {
    const double dit = timing.weight * 2;
    const double dah = std::clamp(timing.dahRatio, MinDahRatio, MaxDahRatio) * timing.weight * 2;
    const double characterGap =
        std::max(MinCharacterGap, timing.characterGapUnits > 0 ? timing.characterGapUnits : CharacterGapUnits);
    const double wordGap =
        std::max(characterGap * MinWordOverCharacterGap, timing.wordGapUnits > 0 ? timing.wordGapUnits : WordGapUnits);
    const double elementGap =
        std::max(MinElementGap, timing.elementGapUnits > 0 ? timing.elementGapUnits : ElementGapUnits);
    const double marks = tableEnd(dah), gaps = tableEnd(characterGap);
    KeyPriors priors;
    // The two-state search's: any mark, any gap.
    priors.mark = makePrior({{dit, DitShare}, {dah, DahShare}}, MarkSpread, marks, Floor, FarTail);
    priors.gap = makePrior({{elementGap, ElementGapShare}, {characterGap, CharacterGapShare}, {wordGap, WordGapShare}},
                           GapSpread, gaps, Floor, std::log(WordGapShare / wordGap));
    // The character search's, a kind each.
    priors.dit = makePrior({{dit, 1}}, MarkSpread, marks, Floor, FarTail);
    priors.dah = makePrior({{dah, 1}}, MarkSpread, marks, Floor, FarTail);
    priors.elementGap = makePrior({{elementGap, 1}}, GapSpread, gaps, ElementGapFloor, FarTail);
    priors.endGap = makePrior({{characterGap, CharacterEndShare}, {wordGap, WordEndShare}}, GapSpread, gaps, Floor,
                              std::log(WordEndShare / wordGap));
    double largestUnit = 0;
    for (double u : unitFrames) largestUnit = std::max(largestUnit, u);
    priors.mostGap = static_cast<std::size_t>(std::ceil(largestUnit * gaps));
    priors.mostElementGap =
        std::min(priors.mostGap, static_cast<std::size_t>(std::ceil(largestUnit * tableEnd(elementGap))));
    priors.mostMark = static_cast<std::size_t>(std::ceil(largestUnit * marks));
    return priors;
}

}  // namespace plor::decode
