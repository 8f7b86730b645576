// The alignment of a copy against the test: the fewest single-character
// edits that turn the test's sent characters into the copy's, and which edit
// each character took.
//
// Of the alignments of least cost, the one with the fewest missed and extra
// characters is chosen, so that a character copied as another counts as one
// wrong character rather than a missed one and an extra one (test AB against
// copy BA is two wrong). Extra characters are placed after any wrong ones
// next to them, so that they always stand before a character copied right
// or at the end of the test.
//
// Of alignments with the same wrong, missed and extra characters, the one
// shown takes each test character against the earliest copy character it
// can: missed characters stand as early as they can, extra ones as late
// (test AA against copy A misses the first A; test AB against AAB copies the
// first A and takes the second as extra).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plor::grade {

/// What became of one character: a test character copied right, copied as
/// another, or missed; or a character of the copy that the test does not
/// have at that place.
enum class Edit : std::uint8_t { Copied, Wrong, Missed, Extra };

struct ErrorCounts {
    std::int64_t wrong = 0;
    std::int64_t missed = 0;
    std::int64_t extra = 0;
    std::int64_t total() const { return wrong + missed + extra; }
};

/// How the search is split up. The defaults suit every text; the tests
/// change them to reach every path on short texts.
struct AlignmentLimits {
    /// Parts whose band has at most this many cells are solved in one table
    /// and traced back.
    std::int64_t tableCells = std::int64_t{1} << 15;
    /// Parts with at most this many cells in their band are split by the
    /// search cell by cell, larger ones by the bit-parallel search of a
    /// column that every alignment of least cost crosses at one cell.
    std::int64_t cellSearchCells = std::int64_t{1} << 16;
    /// How many columns on each side of a part's middle, and of the other
    /// places tried (alignment.cpp), may be tried for such a crossing
    /// before the part is split cell by cell.
    std::int64_t crossingWindow = 8;
    /// The band of diagonals, each side of the straight path, that the
    /// first bound on the least cost is found in; doubled while the bound
    /// improves.
    std::int64_t firstSlack = 64;
};

/// Told from time to time how far an alignment has come, so that a long
/// grading can show it.
class AlignmentProgress {
public:
    virtual ~AlignmentProgress() = default;
    /// `done` of `total` (at least 1) is done.
    virtual void tell(std::int64_t done, std::int64_t total) = 0;
};

/// The edits, in order, that turn `test` into `copy` (both of sent
/// characters): walking them takes a test character for each Copied, Wrong
/// and Missed, a copy character for each Copied, Wrong and Extra.
[[nodiscard]] std::vector<Edit> alignCopy(std::string_view test, std::string_view copy,
                                          const AlignmentLimits& limits = {}, AlignmentProgress* progress = nullptr);

/// An alignment whose ends are free in the copy: what a candidate writes
/// before the first character of the test and after the last (a name, a
/// date, a sign-off) is left out, never in the test, whose every character
/// is copied, wrong or missed.
struct FreeEndsAlignment {
    std::vector<Edit> edits;  // of the test against copy[first, end)
    std::size_t first = 0;    // the copy characters left out before the part
    std::size_t end = 0;      // the part's end; from here on, left out
};

/// The part of `copy` at the least edit distance from `test` and its
/// alignment. Of parts at the least distance, the one that ends last, and of
/// those, the one that starts first, so that a character at either end
/// copied as another counts as wrong, not as missed and left out.
[[nodiscard]] FreeEndsAlignment alignCopyFreeEnds(std::string_view test, std::string_view copy,
                                                  const AlignmentLimits& limits = {},
                                                  AlignmentProgress* progress = nullptr);

[[nodiscard]] ErrorCounts countErrors(const std::vector<Edit>& edits);

}  // namespace plor::grade
