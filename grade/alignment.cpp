// The alignment: least cost first, then fewest missed and extra characters.
//
// The cost of a path through the table of test rows against copy columns is
// kept as one number, its edits times Scale plus its missed and extra
// characters, so that the least number is the least cost and, of equal
// costs, the fewest indels. A path of least cost d never leaves the band of
// diagonals that d indels can reach, so only that band is searched.
//
// The least cost d comes first, from Myers' bit-parallel edit distance: 64
// cells of a column at a time, O(n m / 64). The band is then searched by
// Hirschberg's method to keep memory linear: the best costs from the top to
// the middle row and from the bottom to it, in the band, give the column
// where the best path crosses, and the two halves are solved the same way,
// each in the band of its own least cost, down to parts small enough for
// one table and a traceback. The halves' bands add up to half their
// parent's, so the whole search costs about twice its first row pass.
//
// A copy that has little to do with the test leaves a band nearly as wide
// as the table, and the search cell by cell would cost 64 times the bound.
// A part whose band is too wide (see AlignmentLimits) is therefore halved
// by least cost alone, with the bit-parallel rows from the top and from the
// bottom: of the crossing columns of least cost it takes the one that leaves
// the fewest indels at the least to its two halves. The cost stays the
// least; only the split between wrong and missed-and-extra may then differ
// from the preferred one, and only for such a copy. Each half chooses again.
#include "grade/alignment.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "text/sent_text.hpp"

namespace plor {
namespace {

using Index = std::int64_t;
using Cost = std::int64_t;

constexpr Cost Scale = Cost{1} << 32;
constexpr Cost WrongCost = Scale;
constexpr Cost IndelCost = Scale + 1;
constexpr Cost Unreachable = Cost{1} << 61;

constexpr Index editsOf(Cost cost) { return cost / Scale; }

// A step of a path: down the diagonal (copied, right or wrong), down a row
// (a missed test character) or along a column (an extra copy character).
enum class Step : std::uint8_t { Diagonal, Missed, Extra };

std::size_t at(Index i) { return static_cast<std::size_t>(i); }

// The diagonals k = column - row that a path of `edits` edits from the top
// left to the bottom right of a rows x cols part can use: it needs |k| indels
// to reach k and |cols - rows - k| more to come back.
struct Band {
    Index low;
    Index high;
    Index width() const { return high - low + 1; }
};

Band bandFor(Index rows, Index cols, Index edits) {
    const Index delta = cols - rows;
    const Index slack = (edits - (delta < 0 ? -delta : delta)) / 2;
    return Band{std::min<Index>(0, delta) - slack, std::max<Index>(0, delta) + slack};
}

// The best costs from the top left to every cell of row `lastRow` of `a`
// (rows) against `b` (cols), in the band: `values` is left holding row
// `lastRow`, the cost at diagonal k in values[k - band.low + 1], with an
// unreachable cell at each end. With Trace, the step into every cell is
// recorded in `trace`, (lastRow + 1) x band.width() of them.
template <bool Trace>
void passBand(const unsigned char* a, Index lastRow, const unsigned char* b, Index cols, Band band,
              std::vector<Cost>& values, Step* trace) {
    values.assign(at(band.width() + 2), Unreachable);
    Cost* v = values.data() + 1 - band.low;
    for (Index k = std::max<Index>(band.low, 0); k <= std::min(band.high, cols); ++k) {
        v[k] = k * IndelCost;
        if (Trace) trace[at(k - band.low)] = Step::Extra;
    }
    for (Index r = 1; r <= lastRow; ++r) {
        Step* traceRow = Trace ? trace + at(r * band.width() - band.low) : nullptr;
        const Index last = std::min(band.high, cols - r);
        Index k = std::max(band.low, -r);
        if (k == -r) {  // column 0: only missed characters above
            v[k] = v[k + 1] + IndelCost;
            if (Trace) traceRow[k] = Step::Missed;
            ++k;
        }
        const unsigned char testCharacter = a[r - 1];
        const unsigned char* copyRow = b + (r - 1);  // copyRow[k] is the copy character of column r + k
        for (; k <= last; ++k) {
            const Cost diagonal = v[k] + (copyRow[k] == testCharacter ? 0 : WrongCost);
            const Cost missed = v[k + 1] + IndelCost;
            const Cost extra = v[k - 1] + IndelCost;
            Cost best = diagonal;
            Step step = Step::Diagonal;
            if (missed < best) {
                best = missed;
                step = Step::Missed;
            }
            if (extra < best) {
                best = extra;
                step = Step::Extra;
            }
            v[k] = best;
            if (Trace) traceRow[k] = step;
        }
        // A cell past the last column keeps its value from the row above:
        // rows further down never read it.
    }
}

// Myers' bit-parallel edit distance between `pattern` and every prefix of
// `text`: sink(t, d) receives the distance d to the first t characters of
// the text, for t from 0 to `length`. A word holds 64 rows of a column as
// vertical differences (+1 in plus, -1 in minus); each text character moves
// every word one column on, its horizontal difference at the bottom row
// carried into the next word.
template <class Sink>
void scoreRows(const unsigned char* pattern, Index rows, const unsigned char* text, Index length,
               Sink&& sink) {
    using Word = std::uint64_t;
    const std::size_t words = at((rows + 63) / 64);
    std::vector<Word> matches(at(SentAlphabetSize) * words, 0);
    for (Index r = 0; r < rows; ++r)
        matches[std::size_t{sentCode(pattern[r])} * words + at(r / 64)] |= Word{1} << (r % 64);
    std::vector<Word> plus(words, ~Word{0});
    std::vector<Word> minus(words, 0);
    const int lastRow = static_cast<int>((rows - 1) % 64);

    // Moves word w one column on, given the horizontal difference at the row
    // above it (plusIn or minusIn set for +1 or -1); leaves the horizontal
    // differences of its own rows in horizontalPlus and horizontalMinus.
    Word horizontalPlus = 0;
    Word horizontalMinus = 0;
    auto advance = [&](const Word* equal, std::size_t w, Word plusIn, Word minusIn) {
        const Word pv = plus[w];
        const Word mv = minus[w];
        const Word eq = equal[w] | minusIn;
        const Word xv = equal[w] | mv;
        const Word xh = (((eq & pv) + pv) ^ pv) | eq;
        horizontalPlus = mv | ~(xh | pv);
        horizontalMinus = pv & xh;
        const Word ph = horizontalPlus << 1 | plusIn;
        const Word mh = horizontalMinus << 1 | minusIn;
        plus[w] = mh | ~(xv | ph);
        minus[w] = ph & xv;
    };

    Index score = rows;
    sink(0, score);
    for (Index t = 0; t < length; ++t) {
        const Word* equal = matches.data() + std::size_t{sentCode(text[t])} * words;
        Word plusIn = 1;  // the top row of the table grows by one a column
        Word minusIn = 0;
        for (std::size_t w = 0; w + 1 < words; ++w) {
            advance(equal, w, plusIn, minusIn);
            plusIn = horizontalPlus >> 63;
            minusIn = horizontalMinus >> 63;
        }
        advance(equal, words - 1, plusIn, minusIn);
        score += static_cast<Index>(horizontalPlus >> lastRow & 1) -
                 static_cast<Index>(horizontalMinus >> lastRow & 1);
        sink(t + 1, score);
    }
}

class Aligner {
public:
    Aligner(std::string_view test, std::string_view copy, const AlignmentLimits& limits)
        : test_(bytesOf(test)),
          copy_(bytesOf(copy)),
          reversedTest_(test.rbegin(), test.rend()),
          reversedCopy_(copy.rbegin(), copy.rend()),
          rows_(static_cast<Index>(test.size())),
          cols_(static_cast<Index>(copy.size())),
          limits_(limits) {
        steps_.reserve(test.size() + copy.size());
    }

    std::vector<Step> align() {
        Index edits = 0;
        scoreRows(test_, rows_, copy_, cols_, [&](Index, Index score) { edits = score; });
        solve(0, rows_, 0, cols_, edits, false);
        return std::move(steps_);
    }

private:
    static const unsigned char* bytesOf(std::string_view text) {
        return reinterpret_cast<const unsigned char*>(text.data());
    }
    const unsigned char* reversedTestFrom(Index rowEnd) const {
        return reinterpret_cast<const unsigned char*>(reversedTest_.data()) + (rows_ - rowEnd);
    }
    const unsigned char* reversedCopyFrom(Index colEnd) const {
        return reinterpret_cast<const unsigned char*>(reversedCopy_.data()) + (cols_ - colEnd);
    }

    void append(Step step, Index count) { steps_.insert(steps_.end(), at(count), step); }

    // Appends the steps of the best path through rows [r0, r1) and columns
    // [c0, c1), whose least cost is `edits`. Once a part is searched exactly,
    // so are all of its own parts.
    void solve(Index r0, Index r1, Index c0, Index c1, Index edits, bool exact) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        if (rows == 0) return append(Step::Extra, cols);
        if (cols == 0) return append(Step::Missed, rows);
        if (edits == 0) return append(Step::Diagonal, rows);
        const Band band = bandFor(rows, cols, edits);
        if (rows == 1 || (rows + 1) * band.width() <= limits_.tableCells)
            return solveInTable(r0, r1, c0, c1, band);
        // No row has more cells in the band than the part has columns.
        const Index cells = (rows + 1) * std::min(band.width(), cols + 1);
        exact = exact || cells <= limits_.exactCells ||
                cells <= limits_.exactCellsPerWord * rows * ((cols + 63) / 64);
        if (exact)
            splitExactly(r0, r1, c0, c1, band);
        else
            splitByLeastCost(r0, r1, c0, c1);
    }

    void splitExactly(Index r0, Index r1, Index c0, Index c1, Band band) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        const Index middle = rows / 2;
        passBand<false>(test_ + r0, middle, copy_ + c0, cols, band, fromTop_, nullptr);
        passBand<false>(reversedTestFrom(r1), rows - middle, reversedCopyFrom(c1), cols, band,
                        fromBottom_, nullptr);
        // At the middle row, diagonal k from the top is diagonal cols - rows - k
        // from the bottom; the band is the same both ways.
        const Cost* top = fromTop_.data() + 1 - band.low;
        const Cost* bottom = fromBottom_.data() + 1 - band.low;
        Index bestColumn = -1;
        Cost best = Unreachable;
        Cost bestTop = 0;
        Cost bestBottom = 0;
        for (Index c = std::max<Index>(0, middle + band.low); c <= std::min(cols, middle + band.high); ++c) {
            const Index k = c - middle;
            const Cost total = top[k] + bottom[cols - rows - k];
            if (total < best) {
                best = total;
                bestColumn = c;
                bestTop = top[k];
                bestBottom = bottom[cols - rows - k];
            }
        }
        solve(r0, r0 + middle, c0, c0 + bestColumn, editsOf(bestTop), true);
        solve(r0 + middle, r1, c0 + bestColumn, c1, editsOf(bestBottom), true);
    }

    void splitByLeastCost(Index r0, Index r1, Index c0, Index c1) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        const Index middle = rows / 2;
        Index bestColumn = 0;
        Index bestTop = 0;
        Index bestBottom = 0;
        {
            std::vector<Index> top(at(cols + 1));
            std::vector<Index> bottom(at(cols + 1));
            scoreRows(test_ + r0, middle, copy_ + c0, cols, [&](Index c, Index d) { top[at(c)] = d; });
            scoreRows(reversedTestFrom(r1), rows - middle, reversedCopyFrom(c1), cols,
                      [&](Index c, Index d) { bottom[at(cols - c)] = d; });
            auto leastIndels = [&](Index c) {
                const Index upper = c - middle;
                const Index lower = (cols - c) - (rows - middle);
                return (upper < 0 ? -upper : upper) + (lower < 0 ? -lower : lower);
            };
            for (Index c = 1; c <= cols; ++c) {
                const Index total = top[at(c)] + bottom[at(c)];
                const Index best = top[at(bestColumn)] + bottom[at(bestColumn)];
                if (total < best || (total == best && leastIndels(c) < leastIndels(bestColumn)))
                    bestColumn = c;
            }
            bestTop = top[at(bestColumn)];
            bestBottom = bottom[at(bestColumn)];
        }
        solve(r0, r0 + middle, c0, c0 + bestColumn, bestTop, false);
        solve(r0 + middle, r1, c0 + bestColumn, c1, bestBottom, false);
    }

    void solveInTable(Index r0, Index r1, Index c0, Index c1, Band band) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        trace_.resize(at((rows + 1) * band.width()));
        passBand<true>(test_ + r0, rows, copy_ + c0, cols, band, fromTop_, trace_.data());
        const std::size_t from = steps_.size();
        for (Index r = rows, c = cols; r > 0 || c > 0;) {
            const Step step = trace_[at(r * band.width() + (c - r) - band.low)];
            steps_.push_back(step);
            if (step != Step::Extra) --r;
            if (step != Step::Missed) --c;
        }
        std::reverse(steps_.begin() + static_cast<std::ptrdiff_t>(from), steps_.end());
    }

    const unsigned char* test_;
    const unsigned char* copy_;
    std::string reversedTest_;
    std::string reversedCopy_;
    Index rows_;
    Index cols_;
    AlignmentLimits limits_;
    std::vector<Step> steps_;
    std::vector<Cost> fromTop_;
    std::vector<Cost> fromBottom_;
    std::vector<Step> trace_;
};

// Names the steps and moves each run of extra characters past the wrong
// ones that follow it: the copy's characters stay in order, each wrong one
// now takes the copy character before the extras. The cost cannot change,
// as a least-cost alignment has no extra character next to a missed one and
// no wrong character that the move would turn into a right one.
std::vector<Edit> nameSteps(const std::vector<Step>& steps, std::string_view test,
                            std::string_view copy) {
    std::vector<Edit> edits;
    edits.reserve(steps.size());
    std::size_t t = 0;
    std::size_t c = 0;      // the first copy character not yet placed
    std::size_t extras = 0;  // copy characters from c on held back as extra
    auto placeExtras = [&] {
        edits.insert(edits.end(), extras, Edit::Extra);
        c += extras;
        extras = 0;
    };
    for (Step step : steps) {
        switch (step) {
        case Step::Extra:
            ++extras;
            break;
        case Step::Missed:
            placeExtras();
            edits.push_back(Edit::Missed);
            ++t;
            break;
        case Step::Diagonal:
            if (test[t] == copy[c + extras]) placeExtras();
            edits.push_back(test[t] == copy[c] ? Edit::Copied : Edit::Wrong);
            ++t;
            ++c;
            break;
        }
    }
    placeExtras();
    return edits;
}

}  // namespace

std::vector<Edit> alignCopy(std::string_view test, std::string_view copy,
                            const AlignmentLimits& limits) {
    if (test.empty() || copy.empty()) {
        std::vector<Edit> edits(test.size(), Edit::Missed);
        edits.insert(edits.end(), copy.size(), Edit::Extra);
        return edits;
    }
    return nameSteps(Aligner(test, copy, limits).align(), test, copy);
}

ErrorCounts countErrors(const std::vector<Edit>& edits) {
    ErrorCounts counts;
    for (Edit edit : edits) {
        if (edit == Edit::Wrong) ++counts.wrong;
        if (edit == Edit::Missed) ++counts.missed;
        if (edit == Edit::Extra) ++counts.extra;
    }
    return counts;
}

}  // namespace plor
