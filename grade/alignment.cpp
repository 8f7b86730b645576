// The alignment: least cost first, then fewest missed and extra characters.
//
// The cost of a path through the table of test rows against copy columns is
// kept, where the search goes cell by cell, as one number: its edits times
// Scale plus its missed and extra characters, so that the least number is
// the least cost and, of equal costs, the fewest indels. A path of cost d
// never leaves the band of diagonals that d indels can reach, so only that
// band is searched.
//
// Of paths of equal cost, the one kept is the leftmost: in every row it
// takes the fewest copy characters it can. Solved in a table, each cell
// keeps, of equal steps into it, an extra character, then the diagonal, then
// a missed one; split at a row, the part takes its leftmost cell of least
// cost; split at a column, the cell is the only one of least cost. So the
// listing is the same however the search is split.
//
// The search goes in three steps.
//
// 1. A bound on the least cost, from Myers' bit-parallel edit distance (64
//    rows of a column a word) in a narrow band of diagonals about the
//    straight path, doubled while the bound improves (Ukkonen's doubling).
//    A candidate's copy wanders off the straight path only by its missed
//    and extra characters, so the bound is nearly always the least cost.
//
// 2. Hirschberg's method by columns, bit-parallel. The edit distance from
//    the top left to every cell of a few columns about the middle, and from
//    the bottom right to them, both in the band of the bound, show which
//    cells lie on a path of least cost: those whose two distances add up to
//    the least. A column that holds only one such cell is crossed there by
//    every path of least cost, and so by every preferred one, whatever the
//    tie rule; the part splits there into two, each with its exact least
//    cost and so its own, narrower, band. The columns tried are about the
//    middle and, when it has none, about the quarters, three eighths and
//    five, and one eighth and seven: a copy with little to do with the test often has no crossing
//    near its middle but one a little way off, and any crossing splits the
//    part exactly. Each level costs about as much as
//    one pass over its band 64 cells at a time, and the bands halve at each
//    level. Memory is the band of one column per kept column.
//
//    The band's top is trimmed on the way by the distances in it (as
//    Ukkonen's cut-off): a block of rows whose every distance, with the
//    indels still needed to reach the part's end, is more than the bound
//    holds no cell of a path of least cost, and as paths never go up, the
//    later columns skip it. Where the copy wanders, most of a wide band is
//    such cells.
//
// 3. A part small enough, or one with no such column near its middle (a copy
//    that has little to do with the test has many paths of least cost), is
//    searched cell by cell in its band for the preferred alignment: halved
//    by rows with the best costs from the top and the bottom to the middle
//    row, down to parts solved in one table and traced back.
#include "grade/alignment.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "text/sent_text.hpp"

namespace plor::grade {
namespace {

using Index = std::int64_t;
using Cost = std::int64_t;

constexpr Cost Scale = Cost{1} << 32;
constexpr Cost WrongCost = Scale;
constexpr Cost IndelCost = Scale + 1;
constexpr Cost Unreachable = Cost{1} << 61;
constexpr std::int64_t Unlimited = std::int64_t{1} << 62;
// A distance read from a kept column, a row's worth for every row of a band
// tried for a crossing: 32 bits, as a text has at most
// SentText::MaxCharacters, so that the two sides' rows of a long part hold
// half the memory.
using Distance = std::int32_t;
static_assert(2 * SentText::MaxCharacters < (std::size_t{1} << 29));
// The distance a kept column gives a trimmed row: more than any two real
// distances added, and two of it still a Distance.
constexpr Distance Trimmed = Distance{1} << 29;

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
            // Of equal costs, the step that keeps the path to the left: an
            // extra character, then the diagonal, then a missed one (the
            // listing's tie rule, at the top of this file).
            Cost best = extra;
            Step step = Step::Extra;
            if (diagonal < best) {
                best = diagonal;
                step = Step::Diagonal;
            }
            if (missed < best) {
                best = missed;
                step = Step::Missed;
            }
            v[k] = best;
            if (Trace) traceRow[k] = step;
        }
        // A cell past the last column keeps its value from the row above:
        // rows further down never read it.
    }
}

// passBand() without its trace: the same costs, found without the steps. With no trace
// to keep, a tie between steps is no matter, only the least cost, so each
// row is found in two runs: the diagonal and the missed step of every cell,
// which read only the row above and so go many cells at a time, then the
// extra steps as a running least from the left, whose chain of one add and
// one least a cell is all that waits on the cell before. The cell search of
// parts with no crossing spends nearly all its time here.
void passBandCosts(const unsigned char* a, Index lastRow, const unsigned char* b, Index cols, Band band,
                   std::vector<Cost>& values) {
    values.assign(at(band.width() + 2), Unreachable);
    Cost* v = values.data() + 1 - band.low;
    for (Index k = std::max<Index>(band.low, 0); k <= std::min(band.high, cols); ++k) v[k] = k * IndelCost;
    for (Index r = 1; r <= lastRow; ++r) {
        const Index last = std::min(band.high, cols - r);
        Index k = std::max(band.low, -r);
        if (k == -r) {  // column 0: only missed characters above
            v[k] = v[k + 1] + IndelCost;
            ++k;
        }
        const Index first = k;
        const unsigned char testCharacter = a[r - 1];
        const unsigned char* copyRow = b + (r - 1);
        // v[k + 1] is still the row above's when v[k] is written.
        for (k = first; k <= last; ++k) {
            const Cost diagonal = v[k] + (copyRow[k] == testCharacter ? 0 : WrongCost);
            const Cost missed = v[k + 1] + IndelCost;
            v[k] = std::min(diagonal, missed);
        }
        Cost running = v[first - 1];  // the cell before: column 0's, or the band's edge
        for (k = first; k <= last; ++k) {
            running = std::min(v[k], running + IndelCost);
            v[k] = running;
        }
    }
}

using Word = std::uint64_t;

// Myers' bit-parallel edit distance of the test rows `pattern` against the
// copy columns `text`, column after column, in the band of diagonals
// `band`. A block of 64 rows of a column is held as its vertical differences
// (+1 in plus, -1 in minus); each copy character moves every block of the
// band one column on, the horizontal difference at a block's bottom carried
// into the block below. The distances themselves are kept only at the row
// above the first block: any other is that one plus the differences down to
// it, counted when needed (once in 64 columns, and in the kept columns), so
// that moving a block costs only Myers' step.
//
// Only the blocks that hold a row of the band are moved. The row above the
// first is taken to grow by one a column (an extra character), and a block
// that enters the band at the bottom starts as the row above it plus a
// missed character a row. Both are costs of real paths, so every distance
// found is at least the true one, and at most that of the best path inside
// the band: a cell on a path of least cost that stays in the band gets its
// true distance.
class BandColumns {
public:
    /// With `freeStart`, the row above the test costs nothing in any
    /// column: an alignment may begin anywhere in the copy.
    BandColumns(const unsigned char* pattern, Index rows, Band band, bool freeStart = false)
        : freeStart_(freeStart),
          rows_(rows),
          words_((rows + 63) / 64),
          band_(band),
          matches_(at(SentAlphabetSize * words_), 0),
          plus_(at(words_), ~Word{0}),
          minus_(at(words_), 0),
          lastMask_(~Word{0} >> (63 - (rows - 1) % 64)) {
        for (Index r = 0; r < rows; ++r)
            matches_[std::size_t{sentCode(pattern[r])} * at(words_) + at(r / 64)] |= Word{1} << (r % 64);
        // Column 0: the distance to row r is r, down to the band's last row.
        last_ = (std::min(rows, -band.low) - 1) / 64;
    }

    // Moves on to `column`, whose copy character is `character`.
    void advance(Index column, unsigned char character) {
        const Index first = firstBlockOf(column);
        const Index last = lastBlockOf(column);
        moveTop(first);
        enterBlocks(last);
        const Word* equal = equalOf(character);
        Word plusIn = topGrowth(first);
        Word minusIn = 0;
        for (Index b = first; b <= last; ++b) step(equal[b], plus_[at(b)], minus_[at(b)], plusIn, minusIn);
    }

    // Moves on to `column` as advance() does, and keeps the distance to the
    // test's last row, which bottomOf() then gives, while the band holds it.
    void advanceScoring(Index column, unsigned char character) {
        const Index first = firstBlockOf(column);
        const Index last = lastBlockOf(column);
        moveTop(first);
        const bool entered = last > last_;
        enterBlocks(last);
        const Word* equal = equalOf(character);
        Word plusIn = topGrowth(first);
        Word minusIn = 0;
        const Index bottomBlock = words_ - 1;
        const Index through = std::min(last, bottomBlock - 1);
        for (Index b = first; b <= through; ++b) step(equal[b], plus_[at(b)], minus_[at(b)], plusIn, minusIn);
        if (last < bottomBlock) return;
        Word horizontalPlus = 0;
        Word horizontalMinus = 0;
        stepTelling(equal[bottomBlock], plus_[at(bottomBlock)], minus_[at(bottomBlock)], plusIn, minusIn,
                    horizontalPlus, horizontalMinus);
        if (entered || !bottomKnown_) {
            bottom_ = bottomScore();
            bottomKnown_ = true;
            return;
        }
        const int bit = static_cast<int>((rows_ - 1) % 64);
        bottom_ += static_cast<Index>((horizontalPlus >> bit) & 1) - static_cast<Index>((horizontalMinus >> bit) & 1);
    }

    /// The distance to the last row in the column advanceScoring() last
    /// moved to; -1 while the band does not reach that row.
    Index bottomOf() const { return bottomKnown_ ? bottom_ : -1; }

    // advanceScoring() of `column` and the next, the two columns going down
    // the blocks together as in advanceTwo(); `first` and `second` are left
    // holding their distances to the last row (-1 while the band does not
    // reach it).
    void advanceTwoScoring(Index column, unsigned char character, unsigned char next, Index& first, Index& second) {
        const Index bottomBlock = words_ - 1;
        const Index firstA = firstBlockOf(column);
        const Index lastA = lastBlockOf(column);
        const Index firstB = firstBlockOf(column + 1);
        const Index lastB = lastBlockOf(column + 1);
        // Before the band reaches the last block, neither column has a
        // distance to the last row: they move on as advanceTwo() moves them.
        if (lastB < bottomBlock) {
            advanceTwo(column, character, next);
            first = -1;
            second = -1;
            return;
        }
        // Where the band first reaches the last row, or is too narrow for
        // two columns to overlap, one column at a time.
        if (!bottomKnown_ || lastA < bottomBlock || firstB >= lastA) {
            advanceScoring(column, character);
            first = bottomOf();
            advanceScoring(column + 1, next);
            second = bottomOf();
            return;
        }
        moveTop(firstA);
        const Word* equalA = equalOf(character);
        const Word* equalB = equalOf(next);
        Word* plus = plus_.data();
        Word* minus = minus_.data();
        Word plusA = topGrowth(firstA);
        Word minusA = 0;
        Word plusB = topGrowth(firstB);
        Word minusB = 0;
        Word horizontalPlusA = 0;
        Word horizontalMinusA = 0;
        Word horizontalPlusB = 0;
        Word horizontalMinusB = 0;
        Index b = firstA;
        for (; b <= firstB; ++b) step(equalA[b], plus[b], minus[b], plusA, minusA);
        b = pairedSteps(b, lastA - 1, equalA, equalB, plusA, minusA, plusB, minusB);
        // Both columns' last blocks are the bottom one (lastA == lastB).
        if (b == lastA) {
            stepTelling(equalA[b], plus[b], minus[b], plusA, minusA, horizontalPlusA, horizontalMinusA);
            if (b > firstB) step(equalB[b - 1], plus[b - 1], minus[b - 1], plusB, minusB);
        }
        stepTelling(equalB[lastB], plus[lastB], minus[lastB], plusB, minusB, horizontalPlusB, horizontalMinusB);
        moveTop(firstB);
        const int bit = static_cast<int>((rows_ - 1) % 64);
        bottom_ += static_cast<Index>((horizontalPlusA >> bit) & 1) - static_cast<Index>((horizontalMinusA >> bit) & 1);
        first = bottom_;
        bottom_ += static_cast<Index>((horizontalPlusB >> bit) & 1) - static_cast<Index>((horizontalMinusB >> bit) & 1);
        second = bottom_;
    }

    // Moves on by two columns, `column` and the next, whose copy characters
    // are `character` and `next`. A block of the second column needs only
    // the same block of the first and the one above it of the second, so
    // the two columns go down the blocks together, the second one block
    // behind: two chains of carries, which the processor runs side by side,
    // where one column's chain would keep it waiting.
    void advanceTwo(Index column, unsigned char character, unsigned char next) {
        const Index firstA = firstBlockOf(column);
        const Index lastA = lastBlockOf(column);
        const Index firstB = firstBlockOf(column + 1);
        const Index lastB = lastBlockOf(column + 1);
        if (firstB > lastA) {  // a band too narrow to overlap
            advance(column, character);
            return advance(column + 1, next);
        }
        moveTop(firstA);
        enterBlocks(lastB);  // the second column's new blocks, which the first does not reach
        const Word* equalA = equalOf(character);
        const Word* equalB = equalOf(next);
        Word* plus = plus_.data();
        Word* minus = minus_.data();
        Word plusA = topGrowth(firstA);
        Word minusA = 0;
        Word plusB = topGrowth(firstB);
        Word minusB = 0;
        Index b = firstA;
        for (; b <= firstB; ++b) step(equalA[b], plus[b], minus[b], plusA, minusA);
        pairedSteps(b, lastA, equalA, equalB, plusA, minusA, plusB, minusB);
        for (b = lastA; b <= lastB; ++b) step(equalB[b], plus[b], minus[b], plusB, minusB);
        // The blocks the second column leaves at the top still hold the first's.
        moveTop(firstB);
    }

    // Moves from column `from` to column `to`, whose copy characters are
    // text[from - 1] to text[to - 1]. With `most` (at least 0), the top of
    // the band is trimmed on the way as trimAbove() does, the end of the
    // part at diagonal `endDiagonal`.
    void advanceThrough(Index from, Index to, const unsigned char* text, Index most = -1, Index endDiagonal = 0) {
        Index c = from;
        for (; c + 1 <= to; c += 2) {
            advanceTwo(c, text[c - 1], text[c]);
            if (most >= 0) trimAbove(most, c + 1 - endDiagonal);
        }
        if (c <= to) advance(c, text[c - 1]);
    }

    // The distance to the bottom row, once the band reaches it.
    Index bottomScore() const {
        Index score = above_;
        for (Index b = first_; b <= last_; ++b) score += differenceOf(b);
        return score;
    }

    // Drops the blocks at the top of the band whose every distance is more
    // than `most`, so that the columns after this one skip them. A path
    // never goes up, and a path of at most `most` has no cell in such a
    // block, so it passes below them in every later column; the row above
    // the first block kept grows by an extra character a column, the cost
    // of a real path as before. The first block stays while the band holds
    // it: a path may run along the row above the test (with the start free,
    // begin there in any column) and come down into it later.
    //
    // When the path must end at a given cell, `endRow` is the row where the
    // diagonal of that cell crosses this column: a cell r rows off it needs
    // at least r more indels, which count against `most` too.
    void trimAbove(Index most, Index endRow = -1) {
        while (first_ > 0 && first_ < last_) {
            const Index bottom = above_ + differenceOf(first_);
            const Index bottomRow = 64 * (first_ + 1);
            // Neighbouring rows differ by at most one, so every row of the
            // block is at least (above + bottom - 64) / 2, and its distance
            // plus its rows off the end's diagonal at least bottom -
            // bottomRow + endRow.
            const bool over = above_ + bottom - 64 > 2 * most || (endRow >= 0 && bottom - bottomRow + endRow > most);
            if (!over) return;
            above_ = bottom;
            floor_ = ++first_;
        }
    }

    Index first() const { return first_; }
    Index last() const { return last_; }
    Index above() const { return above_; }
    const Word* plus() const { return plus_.data(); }
    const Word* minus() const { return minus_.data(); }

private:
    Index firstBlockOf(Index column) const {
        return std::max(floor_, (std::max<Index>(1, column - band_.high) - 1) / 64);
    }
    Index lastBlockOf(Index column) const { return (std::min(rows_, column - band_.low) - 1) / 64; }
    const Word* equalOf(unsigned char character) const {
        return matches_.data() + std::size_t{sentCode(character)} * at(words_);
    }

    // Moves on to a column whose first block is `first`: the blocks that
    // leave the band at the top pass their differences on to the row above
    // the first, in the column before; then that row grows by one.
    void moveTop(Index first) {
        for (Index b = first_; b < first; ++b) above_ += differenceOf(b);
        above_ += static_cast<Index>(topGrowth(first));
        first_ = first;
    }

    // How much the row above block `first` grows a column: by one (an extra
    // character), but for the row above the test when the start is free.
    Word topGrowth(Index first) const { return freeStart_ && first == 0 ? 0 : 1; }

    // Brings the blocks down to `last` into the band, each row one more than
    // the row above it.
    void enterBlocks(Index last) {
        for (Index b = last_ + 1; b <= last; ++b) {
            plus_[at(b)] = ~Word{0};
            minus_[at(b)] = 0;
        }
        last_ = std::max(last_, last);
    }

    // Blocks `from` to `through` of the first of two columns and, one block
    // behind, of the second; block from - 1 of the first is already moved.
    // The first column's block is handed to the second in registers, not
    // through memory: a store read back at once would put the store's delay
    // into the second column's chain of carries. Returns the block after
    // `through`.
    Index pairedSteps(Index from, Index through, const Word* equalA, const Word* equalB, Word& plusA, Word& minusA,
                      Word& plusB, Word& minusB) {
        Word* plus = plus_.data();
        Word* minus = minus_.data();
        Word heldPlus = plus[from - 1];
        Word heldMinus = minus[from - 1];
        Index b = from;
        for (; b <= through; ++b) {
            Word nextPlus = plus[b];
            Word nextMinus = minus[b];
            step(equalA[b], nextPlus, nextMinus, plusA, minusA);
            step(equalB[b - 1], heldPlus, heldMinus, plusB, minusB);
            plus[b - 1] = heldPlus;
            minus[b - 1] = heldMinus;
            heldPlus = nextPlus;
            heldMinus = nextMinus;
        }
        plus[b - 1] = heldPlus;
        minus[b - 1] = heldMinus;
        return b;
    }

    // Myers' step of one block one column on, given the horizontal
    // difference at the row above it in (plusIn, minusIn: set for +1 or
    // -1), which it leaves holding the one at its own bottom row.
    static void step(Word equal, Word& plus, Word& minus, Word& plusIn, Word& minusIn) {
        const Word pv = plus;
        const Word mv = minus;
        const Word eq = equal | minusIn;
        const Word xv = equal | mv;
        const Word xh = (((eq & pv) + pv) ^ pv) | eq;
        const Word horizontalPlus = mv | ~(xh | pv);
        const Word horizontalMinus = pv & xh;
        const Word ph = horizontalPlus << 1 | plusIn;
        const Word mh = horizontalMinus << 1 | minusIn;
        plus = mh | ~(xv | ph);
        minus = ph & xv;
        plusIn = horizontalPlus >> 63;
        minusIn = horizontalMinus >> 63;
    }

    // step(), also giving the horizontal differences of every row of the
    // block (before the shift), for the distance to the test's last row.
    static void stepTelling(Word equal, Word& plus, Word& minus, Word& plusIn, Word& minusIn, Word& horizontalPlus,
                            Word& horizontalMinus) {
        const Word pv = plus;
        const Word mv = minus;
        const Word eq = equal | minusIn;
        const Word xv = equal | mv;
        const Word xh = (((eq & pv) + pv) ^ pv) | eq;
        horizontalPlus = mv | ~(xh | pv);
        horizontalMinus = pv & xh;
        const Word ph = horizontalPlus << 1 | plusIn;
        const Word mh = horizontalMinus << 1 | minusIn;
        plus = mh | ~(xv | ph);
        minus = ph & xv;
        plusIn = horizontalPlus >> 63;
        minusIn = horizontalMinus >> 63;
    }

    // How much the distance grows down block b, to the test's last row.
    Index differenceOf(Index b) const {
        const Word mask = b == words_ - 1 ? lastMask_ : ~Word{0};
        return countBits(plus_[at(b)] & mask) - countBits(minus_[at(b)] & mask);
    }

    static Index countBits(Word word) {
        Index count = 0;
        for (; word != 0; word &= word - 1) ++count;
        return count;
    }

    bool freeStart_;
    Index rows_;
    Index words_;
    Band band_;
    std::vector<Word> matches_;  // a word of rows per character and block
    std::vector<Word> plus_;
    std::vector<Word> minus_;
    Word lastMask_;  // the rows of the last block that the test has
    Index first_ = 0;
    Index last_ = -1;
    Index floor_ = 0;   // the first block not dropped by trimAbove()
    Index above_ = 0;   // the distance at the row above the first block
    Index bottom_ = 0;  // the distance to the last row, once known
    bool bottomKnown_ = false;
};

// The distances of the band's rows in a few columns, kept as BandColumns
// leaves them, for the search of a crossing.
class KeptColumns {
public:
    // Room for `columns` columns of a band `width` rows wide, so that the
    // kept words are never copied to a larger home.
    void reserve(Index columns, Index width) {
        const std::size_t words = at(columns * (width / 64 + 2));
        kept_.reserve(at(columns));
        plus_.reserve(words);
        minus_.reserve(words);
    }

    // Forgets the columns kept and keeps the room.
    void clear() {
        kept_.clear();
        plus_.clear();
        minus_.clear();
    }

    void keep(Index column, const BandColumns& columns) {
        kept_.push_back({column, columns.first(), columns.last(), columns.above(), plus_.size()});
        for (Index b = columns.first(); b <= columns.last(); ++b) {
            plus_.push_back(columns.plus()[b]);
            minus_.push_back(columns.minus()[b]);
        }
    }

    // Writes the distance of rows [top, bottom] of column `column` (which
    // was kept) into out[row - top]; row 0 is the column's own number.
    void valuesOf(Index column, Index rows, Index top, Index bottom, std::vector<Distance>& out) const {
        const Kept& kept = find(column);
        // Rows above the blocks kept were trimmed: too far to be on a path of
        // least cost. Row 0 is the column's own number in any case.
        out.assign(at(bottom - top + 1), Trimmed);
        if (top == 0) out[0] = static_cast<Distance>(column);
        auto value = static_cast<Distance>(kept.above);
        for (Index b = kept.first; b <= kept.last && 64 * b < bottom; ++b) {
            const std::size_t slot = kept.offset + at(b - kept.first);
            const Word plus = plus_[slot];
            const Word minus = minus_[slot];
            const Index firstRow = 64 * b + 1;
            const Index highest = std::min(64 * (b + 1), rows);
            // The differences are taken bit by bit without a branch: on a
            // copy unrelated to the test they go up and down at random.
            for (Index row = firstRow; row <= highest; ++row) {
                const int shift = static_cast<int>(row - firstRow);
                value += static_cast<Distance>((plus >> shift) & 1) - static_cast<Distance>((minus >> shift) & 1);
                if (row >= top && row <= bottom) out[at(row - top)] = value;
            }
        }
    }

private:
    struct Kept {
        Index column;
        Index first;
        Index last;
        Index above;
        std::size_t offset;
    };

    const Kept& find(Index column) const {
        return *std::find_if(kept_.begin(), kept_.end(), [column](const Kept& k) { return k.column == column; });
    }

    std::vector<Kept> kept_;
    std::vector<Word> plus_;
    std::vector<Word> minus_;
};

class Aligner {
public:
    Aligner(std::string_view test, std::string_view copy, const AlignmentLimits& limits, AlignmentProgress* progress)
        : test_(bytesOf(test)),
          copy_(bytesOf(copy)),
          reversedTest_(test.rbegin(), test.rend()),
          reversedCopy_(copy.rbegin(), copy.rend()),
          rows_(static_cast<Index>(test.size())),
          cols_(static_cast<Index>(copy.size())),
          limits_(limits),
          progress_(progress) {
        steps_.reserve(test.size() + copy.size());
    }

    /// The steps of the preferred path; `leastCost`, when the caller already
    /// knows the least cost exactly (at least 0), spares the search of a bound.
    std::vector<Step> align(Index leastCost = -1) {
        solve(0, rows_, 0, cols_, leastCost >= 0 ? leastCost : leastCostBound());
        return std::move(steps_);
    }

    /// A bound on the least cost of the whole test against the whole copy,
    /// which also bounds the least cost of the test against any part. The
    /// bands searched for it, together, are at most `budget` diagonals wide
    /// but for the first.
    Index bound(Index budget = Unlimited) const { return leastCostBound(budget); }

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

    // The parts are solved in order, so the path is placed up to (r, c).
    void tellProgress(Index r, Index c) {
        if (progress_ != nullptr) progress_->tell(r + c, rows_ + cols_);
    }

    // The edit distance in a band of `slack` diagonals each side of the
    // straight path: at least the least cost, and equal to it when a path of
    // least cost stays in the band.
    Index costInBand(Index slack) const {
        const Index delta = cols_ - rows_;
        const Band band{std::min<Index>(0, delta) - slack, std::max<Index>(0, delta) + slack};
        BandColumns columns(test_, rows_, band);
        columns.advanceThrough(1, cols_, copy_);
        return columns.bottomScore();
    }

    // A bound on the least cost. Once the band holds every path of the
    // bound's cost, the bound is the least cost; before that, a doubling that
    // does not lower it shows the band already holds a path of least cost,
    // nearly always, and the search in the bound's band finds the rest.
    Index leastCostBound(Index budget = Unlimited) const {
        const Index delta = cols_ < rows_ ? rows_ - cols_ : cols_ - rows_;
        Index slack = std::max<Index>(limits_.firstSlack, 1);
        Index bound = costInBand(slack);
        Index spent = delta + 2 * slack;
        while ((bound - delta) / 2 > slack) {
            slack *= 2;
            if ((bound - delta) / 2 <= slack) break;  // the bound's band is no wider
            spent += delta + 2 * slack;
            if (spent > budget) break;
            const Index wider = costInBand(slack);
            if (wider == bound) break;
            bound = wider;
        }
        return bound;
    }

    // Appends the steps of the preferred path through rows [r0, r1) and
    // columns [c0, c1), whose least cost is at most `bound`.
    void solve(Index r0, Index r1, Index c0, Index c1, Index bound) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        if (rows == 0 || cols == 0 || bound == 0) {
            // Only extra, only missed, or only copied right.
            append(rows == 0 ? Step::Extra : cols == 0 ? Step::Missed : Step::Diagonal, rows == 0 ? cols : rows);
            return tellProgress(r1, c1);
        }
        const Band band = bandFor(rows, cols, bound);
        if (rows == 1 || (rows + 1) * band.width() <= limits_.tableCells) {
            solveInTable(r0, r1, c0, c1, band);
            return tellProgress(r1, c1);
        }
        // No row has more cells in the band than the part has columns.
        const Index cells = (rows + 1) * std::min(band.width(), cols + 1);
        if (cols >= 2 && cells > limits_.cellSearchCells && splitAtCrossing(r0, r1, c0, c1, band, bound)) return;
        splitExactly(r0, r1, c0, c1, band);
    }

    // The columns tried for a crossing, nearest the middle first: a window
    // of `crossingWindow` columns each side of the middle, then of the
    // quarters, of three eighths and five, and of one eighth and seven. A
    // copy with little to do with the test may have no crossing near its
    // middle but one elsewhere, and any crossing splits the part exactly; a
    // split off near an end still saves the cell search of the rest (the
    // windows at one and seven eighths took a 128 KiB copy of other exams
    // from 4.3 to 3.3 s).
    std::vector<Index> crossingColumns(Index cols) const {
        std::vector<Index> order;
        for (Index eighth : {4, 2, 6, 3, 5, 1, 7}) {
            const Index centre = cols * eighth / 8;
            const Index low = std::max<Index>(1, centre - limits_.crossingWindow);
            const Index high = std::min(cols - 1, centre + limits_.crossingWindow);
            for (Index offset = 0; offset <= high - low; ++offset) {
                const Index c = centre + (offset % 2 ? (offset + 1) / 2 : -(offset / 2));
                if (c < low || c > high) continue;
                if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
            }
        }
        return order;
    }

    // Splits the part at a column that every path of least cost crosses at
    // one cell, and solves both halves; false when no column tried is one.
    // The middle's window is tried first, as one pass from each side to it
    // finds it; only when it has no crossing do the passes go on, each to
    // the far side's windows, whose columns from the other side were kept
    // on the way in and are set against these as they are reached. Of the
    // crossings found, the one tried first splits the part.
    bool splitAtCrossing(Index r0, Index r1, Index c0, Index c1, Band band, Index bound) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        const std::vector<Index> order = crossingColumns(cols);
        const Index middleLow = std::max<Index>(1, cols / 2 - limits_.crossingWindow);
        const Index middleHigh = std::min(cols - 1, cols / 2 + limits_.crossingWindow);
        std::vector<Index> leftKept;   // the left side's windows and the middle's
        std::vector<Index> rightKept;  // the middle's and the right side's
        for (const Index c : order) {
            if (c <= middleHigh) leftKept.push_back(c);
            if (c >= middleLow) rightKept.push_back(c);
        }
        std::sort(leftKept.begin(), leftKept.end());
        std::sort(rightKept.begin(), rightKept.end());

        const Index endDiagonal = cols - rows;
        const Index width = std::min(band.width(), rows);
        // No path of least cost passes a cell whose distance and indels still
        // needed exceed the bound: the band's top is trimmed. From the bottom
        // right the band is the same: diagonal k is diagonal cols - rows - k
        // the other way.
        BandColumns left(test_ + r0, rows, band);
        BandColumns right(reversedTestFrom(r1), rows, band);
        const unsigned char* reversed = reversedCopyFrom(c1);
        Index leftAt = 0;
        Index rightAt = 0;
        auto toLeft = [&](Index c) {
            left.advanceThrough(leftAt + 1, c - 1, copy_ + c0, bound, endDiagonal);
            left.advance(c, copy_[c0 + c - 1]);
            left.trimAbove(bound, c - endDiagonal);
            leftAt = c;
        };
        auto toRight = [&](Index c) {
            const Index mirrored = cols - c;
            right.advanceThrough(rightAt + 1, mirrored - 1, reversed, bound, endDiagonal);
            right.advance(mirrored, reversed[mirrored - 1]);
            right.trimAbove(bound, mirrored - endDiagonal);
            rightAt = mirrored;
        };
        KeptColumns fromLeft;
        KeptColumns fromRight;
        fromLeft.reserve(static_cast<Index>(leftKept.size()), width);
        fromRight.reserve(static_cast<Index>(rightKept.size()), width);
        for (const Index c : leftKept) {
            toLeft(c);
            fromLeft.keep(c, left);
        }
        for (auto c = rightKept.rbegin(); c != rightKept.rend(); ++c) {
            toRight(*c);
            fromRight.keep(cols - *c, right);
        }

        struct Crossing {
            std::size_t rank;  // in the order tried
            Index column;
            Index row;
            Index leftCost;
            Index rightCost;
        };
        std::optional<Crossing> best;
        std::vector<Distance> top;
        std::vector<Distance> bottom;
        // Whether column c is crossed at one cell, from its distances from
        // the top left and from the bottom right.
        auto consider = [&](Index c, const KeptColumns& fromTop, const KeptColumns& fromBottom) {
            const auto rank = static_cast<std::size_t>(std::find(order.begin(), order.end(), c) - order.begin());
            if (best && best->rank < rank) return;
            const Index firstRow = std::max<Index>(0, c - band.high);
            const Index lastRow = std::min(rows, c - band.low);
            fromTop.valuesOf(c, rows, firstRow, lastRow, top);
            fromBottom.valuesOf(cols - c, rows, rows - lastRow, rows - firstRow, bottom);
            Index least = -1;
            Index crossing = -1;
            bool alone = false;
            for (Index r = firstRow; r <= lastRow; ++r) {
                const Index total = Index{top[at(r - firstRow)]} + bottom[at(lastRow - r)];
                if (least < 0 || total < least) {
                    least = total;
                    crossing = r;
                    alone = true;
                } else if (total == least) {
                    alone = false;
                }
            }
            if (alone) best = Crossing{rank, c, crossing, top[at(crossing - firstRow)], bottom[at(lastRow - crossing)]};
        };
        for (const Index c : order) {
            if (c < middleLow || c > middleHigh) continue;
            consider(c, fromLeft, fromRight);
            if (best) break;
        }
        if (!best) {
            KeptColumns latest;
            latest.reserve(1, width);
            for (const Index c : rightKept) {
                if (c <= middleHigh) continue;
                toLeft(c);
                latest.clear();
                latest.keep(c, left);
                consider(c, latest, fromRight);
            }
            for (auto c = leftKept.rbegin(); c != leftKept.rend(); ++c) {
                if (*c >= middleLow) continue;
                toRight(*c);
                latest.clear();
                latest.keep(cols - *c, right);
                consider(*c, fromLeft, latest);
            }
        }
        top = {};
        bottom = {};
        fromLeft = {};
        fromRight = {};
        if (!best) return false;
        solve(r0, r0 + best->row, c0, c0 + best->column, best->leftCost);
        solve(r0 + best->row, r1, c0 + best->column, c1, best->rightCost);
        return true;
    }

    void splitExactly(Index r0, Index r1, Index c0, Index c1, Band band) {
        const Index rows = r1 - r0;
        const Index cols = c1 - c0;
        const Index middle = rows / 2;
        passBandCosts(test_ + r0, middle, copy_ + c0, cols, band, fromTop_);
        passBandCosts(reversedTestFrom(r1), rows - middle, reversedCopyFrom(c1), cols, band, fromBottom_);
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
        solve(r0, r0 + middle, c0, c0 + bestColumn, editsOf(bestTop));
        solve(r0 + middle, r1, c0 + bestColumn, c1, editsOf(bestBottom));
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
    AlignmentProgress* progress_;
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
std::vector<Edit> nameSteps(const std::vector<Step>& steps, std::string_view test, std::string_view copy) {
    std::vector<Edit> edits;
    edits.reserve(steps.size());
    std::size_t t = 0;
    std::size_t c = 0;       // the first copy character not yet placed
    std::size_t extras = 0;  // copy characters from c on held back as extra
    auto placeExtras = [&] {
        edits.insert(edits.end(), extras, Edit::Extra);
        c += extras;
        extras = 0;
    };
    for (Step step : steps) {
        switch (step) {
            case Step::Extra: ++extras; break;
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

// alignCopy(), told the least cost when it is known (at least 0).
std::vector<Edit> alignKnowing(std::string_view test, std::string_view copy, const AlignmentLimits& limits,
                               AlignmentProgress* progress, Index leastCost) {
    // No common head or tail is taken off first: matching a head would put a
    // missed character after its twins, a tail an extra one before them,
    // against the tie rule.
    if (test.empty() || copy.empty()) {
        std::vector<Step> steps(test.size(), Step::Missed);
        steps.insert(steps.end(), copy.size(), Step::Extra);
        return nameSteps(steps, test, copy);
    }
    return nameSteps(Aligner(test, copy, limits, progress).align(leastCost), test, copy);
}

}  // namespace

std::vector<Edit> alignCopy(std::string_view test, std::string_view copy, const AlignmentLimits& limits,
                            AlignmentProgress* progress) {
    return alignKnowing(test, copy, limits, progress, -1);
}

namespace {

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The least distance of the test to any part of the copy that ends at a
// column, and the last column where a part ends at that distance.
struct BestEnd {
    Index distance;
    Index column;
};

// Searches the copy with the start free, in the band of diagonals `slack`
// each side of those from the copy's first column to its last. A part that
// misses M test characters keeps to diagonals -M to cols - rows + M, so the
// band holds every part with at most `slack` missed characters.
BestEnd lastBestEnd(std::string_view test, std::string_view copy, Index slack) {
    const auto rows = static_cast<Index>(test.size());
    const auto cols = static_cast<Index>(copy.size());
    BandColumns columns(bytesOf(test), rows, Band{-slack, cols - rows + slack}, true);
    BestEnd best{rows, 0};  // the empty part before the copy: every character missed
    const unsigned char* text = bytesOf(copy);
    auto see = [&best](Index distance, Index c) {
        if (distance >= 0 && distance <= best.distance) best = {distance, c};
    };
    Index c = 1;
    for (Index first = -1, second = -1; c + 1 <= cols; c += 2) {
        columns.advanceTwoScoring(c, text[c - 1], text[c], first, second);
        see(first, c);
        see(second, c + 1);
        // Every part at the least distance keeps to distances of at most
        // the least found so far.
        columns.trimAbove(std::min(slack, best.distance));
    }
    if (c <= cols) {
        columns.advanceScoring(c, text[c - 1]);
        see(columns.bottomOf(), c);
    }
    return best;
}

// The first column of the copy where a part ending at `end` starts at
// `distance`, the least: the test and the copy's head are searched backwards
// from `end`, in the band of the parts with at most `distance` indels.
Index firstBestStart(std::string_view test, std::string_view copy, Index end, Index distance) {
    const auto rows = static_cast<Index>(test.size());
    if (distance == 0) return end - rows;
    const std::string reversedTest(test.rbegin(), test.rend());
    const std::string reversedHead(copy.rend() - end, copy.rend());
    BandColumns columns(bytesOf(reversedTest), rows, Band{-distance, distance});
    Index longest = 0;  // the empty part: only when every character is missed
    const Index last = std::min(end, rows + distance);
    const unsigned char* text = bytesOf(reversedHead);
    Index c = 1;
    for (Index first = -1, second = -1; c + 1 <= last; c += 2) {
        columns.advanceTwoScoring(c, text[c - 1], text[c], first, second);
        if (first == distance) longest = c;
        if (second == distance) longest = c + 1;
        columns.trimAbove(distance);
    }
    if (c <= last) {
        columns.advanceScoring(c, text[c - 1]);
        if (columns.bottomOf() == distance) longest = c;
    }
    return end - longest;
}

}  // namespace

FreeEndsAlignment alignCopyFreeEnds(std::string_view test, std::string_view copy, const AlignmentLimits& limits,
                                    AlignmentProgress* progress) {
    FreeEndsAlignment aligned;
    Index leastDistance = -1;
    if (!test.empty() && !copy.empty()) {
        const auto rows = static_cast<Index>(test.size());
        const auto cols = static_cast<Index>(copy.size());
        // A band as wide as a bound on the least distance holds every part
        // of that distance, so the search in it is exact. The whole copy is
        // one of the parts, so a bound on its cost (found in narrow bands)
        // is one.
        const Index whole = Aligner(test, copy, limits, nullptr).bound();
        const Index slack = std::max<Index>({whole, rows - cols, 1});
        BestEnd end = lastBestEnd(test, copy, slack);
        aligned.end = static_cast<std::size_t>(end.column);
        leastDistance = end.distance;
        // A copy with nothing before it starts at its first character: when
        // the part from there costs no more than the least distance (which
        // a bound from narrow bands shows), no part can start earlier, and
        // the search backwards is not needed. The search backwards goes
        // through a band twice the distance wide; the bands of this check
        // may take an eighth of that, so that a copy whose part starts
        // later (one unrelated to the test) does not pay for both.
        const std::string_view head = copy.substr(0, aligned.end);
        const bool fromTheStart =
            !head.empty() && Aligner(test, head, limits, nullptr).bound(end.distance / 4) == end.distance;
        aligned.first =
            fromTheStart ? 0 : static_cast<std::size_t>(firstBestStart(test, copy, end.column, end.distance));
    }
    // The part is at the least distance from the test, which is then the
    // least cost of aligning the two: the aligner need not bound it again.
    aligned.edits =
        alignKnowing(test, copy.substr(aligned.first, aligned.end - aligned.first), limits, progress, leastDistance);
    return aligned;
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

}  // namespace plor::grade
