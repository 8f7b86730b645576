// The key's duration priors: how long the key model expects each mark and
// gap to be, in units, as log densities tabulated in steps of 1/Resolution
// unit (a mixture of log-normal peaks at the lengths the reading before
// learnt, over a floor that lets any length through at a price). Each
// prior is one named row of makePriors (duration_priors.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "decode/decoding.hpp"

namespace plor::decode {
/// The steps of a unit the priors are tabulated in: a fiftieth of a unit is
/// far finer than a frame (a tenth of a unit).
inline constexpr double Resolution = 50;

// The spreads of the priors' peaks on a log scale: about the spread of a
// hand's elements and gaps, narrower than a third of the way from one kind
// to the next. The marks' is wider than the gaps': in deep noise the edges
// of a mark wander by a tenth of a unit or more either way, so that a dit
// found 0.7 or 1.4 units long is still a dit, and a prior as narrow as the
// gaps' made the model drop such dits (at -9 dB the character errors fell
// from about 10.8 % to 9.9 % on eight fists with the wider one, and no
// row at 0 dB or clean changed).
inline constexpr double MarkSpread = 0.22;
inline constexpr double GapSpread = 0.15;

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

/// A prior of `peaks` spread by `spread` on a log scale, tabulated up to
/// `most` units over a density `floor`; `tail` is its log density beyond.
DurationPrior makePrior(const std::vector<Peak>& peaks, double spread, double most, double floor, double tail);

/// The priors the key's searches decide under.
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

/// The priors of the marks and gaps from a reading's timing, and the longest
/// mark and gap the model tries, in frames of the largest of `unitFrames`.
KeyPriors makePriors(const Timing& timing, const std::vector<double>& unitFrames);

}  // namespace plor::decode
