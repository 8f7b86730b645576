// A deliberately plain grading for the tests to check the real one against:
// every cell of the table, O(n m) time, and nothing shared with grade/ but
// the alphabet's slot widths. Also the checks that an alignment is one.
// Slow on purpose: the texts they take are a few hundred characters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/alphabet.hpp"
#include "grade/alignment.hpp"

namespace plor::test {

inline int slotsOf(char c) { return slotWidth(classify(static_cast<unsigned char>(c))); }

/// Least edits, and of those the fewest missed and extra, split up.
struct ReferenceErrors {
    std::int64_t wrong = 0;
    std::int64_t missed = 0;
    std::int64_t extra = 0;
    std::int64_t total() const { return wrong + missed + extra; }
};

inline ReferenceErrors referenceErrors(std::string_view test, std::string_view copy) {
    // Each cell holds (edits, indels) of its best path, compared edits first.
    struct Cell {
        std::int64_t edits;
        std::int64_t indels;
        bool operator<(const Cell& other) const {
            return edits != other.edits ? edits < other.edits : indels < other.indels;
        }
    };
    const std::size_t n = test.size();
    const std::size_t m = copy.size();
    std::vector<Cell> above(m + 1);
    std::vector<Cell> row(m + 1);
    for (std::size_t j = 0; j <= m; ++j) above[j] = {std::int64_t(j), std::int64_t(j)};
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = {std::int64_t(i), std::int64_t(i)};
        for (std::size_t j = 1; j <= m; ++j) {
            Cell best = above[j - 1];
            if (test[i - 1] != copy[j - 1]) ++best.edits;
            Cell missed{above[j].edits + 1, above[j].indels + 1};
            Cell extra{row[j - 1].edits + 1, row[j - 1].indels + 1};
            if (missed < best) best = missed;
            if (extra < best) best = extra;
            row[j] = best;
        }
        std::swap(above, row);
    }
    const Cell end = above[m];
    // missed - extra = n - m, missed + extra = indels.
    ReferenceErrors errors;
    const auto lengthDifference = std::int64_t(n) - std::int64_t(m);
    errors.missed = (end.indels + lengthDifference) / 2;
    errors.extra = end.indels - errors.missed;
    errors.wrong = end.edits - end.indels;
    return errors;
}

/// The listing's alignment, from the whole table: of the alignments with
/// the least edits, then the fewest missed and extra, the leftmost path (in
/// each row the fewest copy characters), traced back from the end taking an
/// extra character, then the diagonal, then a missed one, where each keeps
/// the best; then in each run of extra and wrong characters, the wrong ones
/// first.
inline std::vector<grade::Edit> referenceEdits(std::string_view test, std::string_view copy) {
    struct Cell {
        std::int64_t edits;
        std::int64_t indels;
        bool operator==(const Cell& other) const { return edits == other.edits && indels == other.indels; }
        bool operator<(const Cell& other) const {
            return edits != other.edits ? edits < other.edits : indels < other.indels;
        }
    };
    const std::size_t n = test.size();
    const std::size_t m = copy.size();
    std::vector<std::vector<Cell>> table(n + 1, std::vector<Cell>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i == 0 || j == 0) {
                table[i][j] = {std::int64_t(i + j), std::int64_t(i + j)};
                continue;
            }
            Cell best = table[i - 1][j - 1];
            if (test[i - 1] != copy[j - 1]) ++best.edits;
            const Cell missed{table[i - 1][j].edits + 1, table[i - 1][j].indels + 1};
            const Cell extra{table[i][j - 1].edits + 1, table[i][j - 1].indels + 1};
            if (missed < best) best = missed;
            if (extra < best) best = extra;
            table[i][j] = best;
        }
    }
    // 'x' extra, 'd' diagonal, 'm' missed, from the end back.
    std::string steps;
    for (std::size_t i = n, j = m; i > 0 || j > 0;) {
        const Cell here = table[i][j];
        if (j > 0 && Cell{table[i][j - 1].edits + 1, table[i][j - 1].indels + 1} == here) {
            steps += 'x';
            --j;
        } else if (i > 0 && j > 0 &&
                   Cell{table[i - 1][j - 1].edits + (test[i - 1] != copy[j - 1]), table[i - 1][j - 1].indels} == here) {
            steps += test[i - 1] == copy[j - 1] ? 'd' : 'w';
            --i;
            --j;
        } else {
            steps += 'm';
            --i;
        }
    }
    std::reverse(steps.begin(), steps.end());
    std::vector<grade::Edit> edits;
    for (std::size_t at = 0; at < steps.size();) {
        if (steps[at] == 'd' || steps[at] == 'm') {
            edits.push_back(steps[at++] == 'd' ? grade::Edit::Copied : grade::Edit::Missed);
            continue;
        }
        std::size_t wrong = 0;
        std::size_t extra = 0;
        for (; at < steps.size() && (steps[at] == 'w' || steps[at] == 'x'); ++at)
            (steps[at] == 'w' ? wrong : extra) += 1;
        edits.insert(edits.end(), wrong, grade::Edit::Wrong);
        edits.insert(edits.end(), extra, grade::Edit::Extra);
    }
    return edits;
}

/// The least edit distance of the test to copy[first, end), and that part:
/// of the parts at the least distance the one that ends last, and of those
/// the one that starts first. Every cell of both tables.
struct ReferencePart {
    std::size_t first = 0;
    std::size_t end = 0;
    std::int64_t distance = 0;
};

inline ReferencePart referencePart(std::string_view test, std::string_view copy) {
    const std::size_t n = test.size();
    const std::size_t m = copy.size();
    if (n == 0 || m == 0) return {0, 0, std::int64_t(n)};
    // Distances of the whole test to parts ending at each column, the start free.
    std::vector<std::int64_t> above(m + 1, 0);
    std::vector<std::int64_t> row(m + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = std::int64_t(i);
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = std::min({above[j - 1] + (test[i - 1] != copy[j - 1]), above[j] + 1, row[j - 1] + 1});
        std::swap(above, row);
    }
    ReferencePart part{0, 0, above[0]};
    for (std::size_t j = 0; j <= m; ++j)
        if (above[j] <= part.distance) part = {0, j, above[j]};
    // Distances of the whole test to the parts copy[end - j, end), for every
    // j: the table of both read backwards from their ends.
    const std::size_t end = part.end;
    std::vector<std::int64_t> up(end + 1);
    std::vector<std::int64_t> here(end + 1);
    for (std::size_t j = 0; j <= end; ++j) up[j] = std::int64_t(j);
    for (std::size_t i = 1; i <= n; ++i) {
        here[0] = std::int64_t(i);
        for (std::size_t j = 1; j <= end; ++j)
            here[j] = std::min({up[j - 1] + (test[n - i] != copy[end - j]), up[j] + 1, here[j - 1] + 1});
        std::swap(up, here);
    }
    std::vector<std::int64_t> toStart(end + 1);
    for (std::size_t j = 0; j <= end; ++j) toStart[end - j] = up[j];
    for (std::size_t s = end + 1; s-- > 0;)
        if (toStart[s] == part.distance) part.first = s;
    return part;
}

struct ReferenceRun {
    SlotCount slots = 0;
    SlotCount firstSlot = 0;
};

/// The longest run of the test that the copy holds, by slots; of equal
/// ones, the first in the test.
inline ReferenceRun referenceSolidCopy(std::string_view test, std::string_view copy) {
    std::vector<SlotCount> before(test.size() + 1, 0);  // slots before each test character
    for (std::size_t i = 0; i < test.size(); ++i) before[i + 1] = before[i] + slotsOf(test[i]);
    ReferenceRun best;
    std::vector<std::size_t> above(copy.size() + 1, 0);  // common run ending at i-1, j-1
    std::vector<std::size_t> row(copy.size() + 1, 0);
    for (std::size_t i = 1; i <= test.size(); ++i) {
        for (std::size_t j = 1; j <= copy.size(); ++j) {
            row[j] = test[i - 1] == copy[j - 1] ? above[j - 1] + 1 : 0;
            if (row[j] == 0) continue;
            const SlotCount start = before[i - row[j]];
            const SlotCount slots = before[i] - start;
            if (slots > best.slots || (slots == best.slots && start < best.firstSlot)) best = {slots, start};
        }
        std::swap(above, row);
    }
    return best;
}

/// An empty string when `edits` turn `test` into `copy` with Copied only on
/// equal characters and Wrong only on different ones, and every run of
/// extra characters stands before a character copied right or at the end;
/// else what is wrong with it.
inline std::string alignmentFault(std::string_view test, std::string_view copy, const std::vector<grade::Edit>& edits) {
    std::size_t t = 0;
    std::size_t c = 0;
    for (std::size_t at = 0; at < edits.size(); ++at) {
        const grade::Edit edit = edits[at];
        const std::string where = " at edit " + std::to_string(at);
        if (edit != grade::Edit::Extra && t == test.size()) return "past the test's end" + where;
        if (edit != grade::Edit::Missed && c == copy.size()) return "past the copy's end" + where;
        if (edit == grade::Edit::Copied && test[t] != copy[c]) return "copied right but different" + where;
        if (edit == grade::Edit::Wrong && test[t] == copy[c]) return "wrong but equal" + where;
        if (edit == grade::Edit::Extra && at + 1 < edits.size() && edits[at + 1] != grade::Edit::Extra &&
            edits[at + 1] != grade::Edit::Copied)
            return "extra before an error" + where;
        if (edit != grade::Edit::Extra) ++t;
        if (edit != grade::Edit::Missed) ++c;
    }
    if (t != test.size()) return "the test is not used up";
    if (c != copy.size()) return "the copy is not used up";
    return "";
}

}  // namespace plor::test
