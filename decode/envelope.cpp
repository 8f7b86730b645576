// The envelope a matched filter makes of the baseband, the levels of the
// key (down and up) over the whole recording and in stretches of it, and
// the first reading at their midpoints.
#include "decode/envelope.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/parts.hpp"

namespace plor::decode {

namespace {

// Lloyd's iterations for the two levels stop when the means stand still,
// and after 20 rounds at most (they settle in a few).
constexpr int MaxLevelRounds = 20;
// The levels' first guesses: the 20th percentile (the key is up most of
// the time) and the 98th (the loudest marks, past the noise's peaks).
constexpr std::size_t LowRank = 5;
constexpr std::size_t HighRank = 50;
// A stretch whose own levels key fewer than a twentieth of its blocks has
// found no marks of its own.
constexpr std::size_t KeyedShareOfAStretch = 20;
// Levels found afresh in a fade's trough must stand six times over the
// whole recording's key-up floor; levels found from the whole recording's,
// at least three tenths of its keyed level.
constexpr double RestartedOverFloor = 6;
constexpr double MinShareOfGlobal = 0.3;

}  // namespace

// The running sums of the baseband: sums[b] is blocks [0, b).
// In two passes over parts at once: each part's total, then each part's
// sums from the totals of the parts before it, added in their order.
ComplexArray runningSums(const Baseband& base) {
    const std::vector<Complex>& z = base.blocks;
    const std::size_t n = z.size();
    ComplexArray sum(n + 1);
    std::vector<Complex> before(partsOf(n, PartBlocks) + 1);
    inParts(n, [&](std::size_t from, std::size_t to) {
        Complex total(0, 0);
        for (std::size_t b = from; b < to; ++b) total += z[b];
        before[from / PartBlocks + 1] = total;
    });
    for (std::size_t i = 1; i < before.size(); ++i) before[i] += before[i - 1];
    inParts(n, [&](std::size_t from, std::size_t to) {
        Complex running = before[from / PartBlocks];
        for (std::size_t b = from; b < to; ++b) {
            running += z[b];
            sum[b + 1] = running;
        }
    });
    return sum;
}

// The magnitude of the baseband summed over `length` blocks centred on each
// block: the matched filter of an element that long.
void envelope(const ComplexArray& sums, std::size_t length, Readings& out) {
    const std::size_t n = sums.size() - 1;
    if (out.size() != n) out = Readings(n);
    const std::size_t half = length / 2;
    inParts(n, [&](std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b) {
            const std::size_t begin = b >= half ? b - half : 0;
            const std::size_t end = std::min(n, begin + length);
            out[b] = std::sqrt(std::norm(sums[end] - sums[begin])) / static_cast<double>(length);
        }
    });
}

namespace {

// The values on either side of a midpoint: their sums, their squares' sums
// and how many are low; the highest low value and the lowest high one tell
// whether the next midpoint splits the values as this one did.
struct Split {
    double lowSum = 0, highSum = 0, lowSquares = 0, highSquares = 0;
    double highestLow = -HUGE_VAL, lowestHigh = HUGE_VAL;
    std::size_t lowCount = 0;

    void add(const Split& part) {
        lowSum += part.lowSum;
        highSum += part.highSum;
        lowSquares += part.lowSquares;
        highSquares += part.highSquares;
        highestLow = std::max(highestLow, part.highestLow);
        lowestHigh = std::min(lowestHigh, part.lowestHigh);
        lowCount += part.lowCount;
    }
};

Split splitAt(const double* values, std::size_t begin, std::size_t end, double middle) {
    Split split;
    for (std::size_t i = begin; i < end; ++i) {
        const double v = values[i];
        if (v < middle) {
            split.lowSum += v;
            split.lowSquares += v * v;
            ++split.lowCount;
            split.highestLow = std::max(split.highestLow, v);
        } else {
            split.highSum += v;
            split.highSquares += v * v;
            split.lowestHigh = std::min(split.lowestHigh, v);
        }
    }
    return split;
}

// Two means of the values by Lloyd's iterations, from a low and a high
// percentile, with each class's spread. A stretch of PartBlocks values or
// fewer is split in one pass; a longer one in parts, added in their order.
Levels twoLevels(const double* values, std::size_t n, Levels start) {
    Levels levels = start;
    std::vector<Split> parts(partsOf(n, PartBlocks));
    for (int round = 0; round < MaxLevelRounds; ++round) {
        const double middle = (levels.low + levels.high) / 2;
        Split all;
        if (parts.size() <= 1) {
            all = splitAt(values, 0, n, middle);
        } else {
            inParts(n, [&](std::size_t begin, std::size_t end) {
                parts[begin / PartBlocks] = splitAt(values, begin, end, middle);
            });
            for (const Split& part : parts) all.add(part);
        }
        const auto [lowSum, highSum, lowSquares, highSquares, highestLow, lowestHigh, lowCount] = all;
        const std::size_t highCount = n - lowCount;
        if (lowCount == 0 || highCount == 0) break;
        const Levels before = levels;
        levels.low = lowSum / static_cast<double>(lowCount);
        levels.high = highSum / static_cast<double>(highCount);
        levels.lowSpread =
            std::sqrt(std::max(0.0, lowSquares / static_cast<double>(lowCount) - levels.low * levels.low));
        levels.highSpread =
            std::sqrt(std::max(0.0, highSquares / static_cast<double>(highCount) - levels.high * levels.high));
        // Means that did not move split the values as before: every later
        // round would find the same, so the iterations have settled.
        if (levels.low == before.low && levels.high == before.high) break;
        // A next midpoint with no value between it and this one splits the
        // values as this one did, so the next round would find these very
        // means and stop: they are taken now, without that round's pass.
        const double next = (levels.low + levels.high) / 2;
        if (highestLow < next && next <= lowestHigh) break;
    }
    return levels;
}

}  // namespace

namespace {

// A double's bits turned so that their order as unsigned numbers is the
// order of the values (negatives below positives, as the floating point
// order has them; no envelope is a NaN), and back.
std::uint64_t orderedBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

double fromOrderedBits(std::uint64_t key) {
    const std::uint64_t bits = (key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The values ranked `ranks` (from 0, the least) in order, the very ones a
// sort would put there, found without sorting or copying the values: their
// ordered bits are counted sixteen at a time, from the top, in parts at
// once, each pass counting only the values that share the bits already
// found for a rank, until all 64 are found. Each rank's value is one value
// whatever the parts, so the cores change nothing.
template <std::size_t Ranks>
std::array<double, Ranks> rankedValues(const Readings& values, std::array<std::size_t, Ranks> ranks) {
    constexpr int Digit = 16;
    constexpr std::size_t Buckets = std::size_t{1} << Digit;
    constexpr std::size_t CountedAPart = 8 * PartBlocks;
    const std::size_t n = values.size();
    std::array<std::uint64_t, Ranks> found{};  // the top `known` bits of each rank's value
    std::vector<std::vector<std::uint32_t>> counts(partsOf(n, CountedAPart));
    for (int known = 0; known < 64; known += Digit) {
        const int shift = 64 - known - Digit;
        inParts(
            n,
            [&](std::size_t from, std::size_t to) {
                std::vector<std::uint32_t>& mine = counts[from / CountedAPart];
                mine.assign(Ranks * Buckets, 0);
                for (std::size_t i = from; i < to; ++i) {
                    const std::uint64_t key = orderedBits(values[i]);
                    const auto digit = static_cast<std::size_t>((key >> shift) & (Buckets - 1));
                    for (std::size_t r = 0; r < Ranks; ++r)
                        if (known == 0 || key >> (64 - known) == found[r]) ++mine[r * Buckets + digit];
                }
            },
            CountedAPart);
        for (std::size_t r = 0; r < Ranks; ++r) {
            std::size_t digit = 0, below = 0;
            for (;; ++digit) {
                std::size_t here = 0;
                for (const std::vector<std::uint32_t>& part : counts) here += part[r * Buckets + digit];
                if (below + here > ranks[r]) break;
                below += here;
            }
            ranks[r] -= below;
            found[r] = (known == 0 ? 0 : found[r] << Digit) | digit;
        }
    }
    std::array<double, Ranks> ranked{};
    for (std::size_t r = 0; r < Ranks; ++r) ranked[r] = fromOrderedBits(found[r]);
    return ranked;
}

}  // namespace

Levels globalLevels(const Readings& values) {
    Levels start;
    const std::size_t n = values.size();
    if (n == 0) return start;
    const std::array<double, 2> ranked = rankedValues<2>(values, {n / LowRank, n - 1 - n / HighRank});
    start.low = ranked[0];
    start.floor = ranked[0];
    start.high = ranked[1];
    return twoLevels(values.data(), values.size(), start);
}

// The levels learnt in stretches of the recording, so that fading moves
// them, as a midpoint a block; a stretch with too few blocks keyed keeps
// the whole recording's levels.
void localMidpoints(const Readings& values, const Levels& global, std::size_t stretch, Readings& middle) {
    const std::size_t n = values.size();
    if (middle.size() != n) middle = Readings(n);
    if (n < 2 * stretch) {
        inParts(n, [&](std::size_t from, std::size_t to) {
            for (std::size_t b = from; b < to; ++b) middle[b] = (global.low + global.high) / 2;
        });
        return;
    }
    const std::size_t hop = stretch / 2;
    // The stretches' levels, each on its own, in parts of StretchesAPart.
    constexpr std::size_t StretchesAPart = 64;
    const std::size_t stretches = (n - stretch) / hop + 1;
    std::vector<double> centres(stretches), midpoints(stretches);
    inParts(
        stretches,
        [&](std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                const std::size_t begin = i * hop;
                const double* const from = values.data() + begin;
                Levels local = twoLevels(from, stretch, global);
                std::size_t keyed = 0;
                double split = (local.low + local.high) / 2;
                for (std::size_t k = 0; k < stretch; ++k) keyed += from[k] >= split ? 1U : 0U;
                bool restarted = false;
                if (keyed * KeyedShareOfAStretch < stretch) {
                    restarted = true;
                    // A deep fade brings the marks of a stretch under the whole
                    // recording's midpoint, where iterations from its levels find
                    // nothing keyed: the stretch's own extremes are the start then.
                    const auto [least, most] = std::minmax_element(from, from + stretch);
                    Levels start = global;
                    start.low = *least;
                    start.high = *most;
                    local = twoLevels(from, stretch, start);
                    split = (local.low + local.high) / 2;
                    keyed = 0;
                    for (std::size_t k = 0; k < stretch; ++k) keyed += from[k] >= split ? 1U : 0U;
                }
                // Levels found afresh must stand clear of the noise's own: in a
                // stretch of noise alone they would split its swells.
                const bool trusted = keyed * KeyedShareOfAStretch >= stretch &&
                                     local.high > KeyedOverUnkeyed * local.low &&
                                     (restarted ? local.high > RestartedOverFloor * global.floor
                                                : local.high > MinShareOfGlobal * global.high);
                centres[i] = static_cast<double>(begin) + static_cast<double>(stretch) / 2;
                midpoints[i] = trusted ? split : (global.low + global.high) / 2;
            }
        },
        StretchesAPart);
    // A block between two centres takes the straight line between their
    // midpoints; `at` is the last centre below the block, or the first.
    inParts(n, [&](std::size_t from, std::size_t to) {
        const auto below = std::lower_bound(centres.begin(), centres.end(), static_cast<double>(from));
        std::size_t at = below == centres.begin() ? 0 : static_cast<std::size_t>(below - centres.begin()) - 1;
        for (std::size_t b = from; b < to; ++b) {
            const double x = static_cast<double>(b);
            while (at + 1 < centres.size() && centres[at + 1] < x) ++at;
            if (x <= centres.front())
                middle[b] = midpoints.front();
            else if (at + 1 >= centres.size())
                middle[b] = midpoints.back();
            else {
                const double t = (x - centres[at]) / (centres[at + 1] - centres[at]);
                middle[b] = midpoints[at] + t * (midpoints[at + 1] - midpoints[at]);
            }
        }
    });
}

// The timeline of a bare threshold at the midpoints: the first reading,
// whose dits, dahs and gaps give the model its priors.
std::vector<KeySpan> thresholdTimeline(const Readings& values, const Readings& middle, double blockSeconds,
                                       double shortest) {
    // The blocks where the key changes, found in parts at once, then the
    // spans between them in order.
    const std::size_t n = values.size();
    std::vector<KeySpan> timeline;
    if (n == 0) return timeline;
    std::vector<std::vector<std::size_t>> changes(partsOf(n, PartBlocks));
    inParts(n, [&](std::size_t from, std::size_t to) {
        std::vector<std::size_t>& mine = changes[from / PartBlocks];
        for (std::size_t b = std::max<std::size_t>(from, 1); b < to; ++b)
            if ((values[b] >= middle[b]) != (values[b - 1] >= middle[b - 1])) mine.push_back(b);
    });
    std::size_t start = 0;
    bool down = values[0] >= middle[0];
    const auto spanTo = [&](std::size_t end) {
        timeline.push_back(
            KeySpan{static_cast<double>(start) * blockSeconds, static_cast<double>(end - start) * blockSeconds, down});
        start = end;
        down = !down;
    };
    for (const std::vector<std::size_t>& part : changes)
        for (std::size_t b : part) spanTo(b);
    spanTo(n);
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

}  // namespace plor::decode
