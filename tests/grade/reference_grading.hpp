// A deliberately plain grading for the tests to check the real one against:
// every cell of the table, O(n m) time, and nothing shared with grade/ but
// the alphabet's slot widths. Also the checks that an alignment is one.
#pragma once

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
            if (slots > best.slots || (slots == best.slots && start < best.firstSlot))
                best = {slots, start};
        }
        std::swap(above, row);
    }
    return best;
}

/// An empty string when `edits` turn `test` into `copy` with Copied only on
/// equal characters and Wrong only on different ones, and every run of
/// extra characters stands before a character copied right or at the end;
/// else what is wrong with it.
inline std::string alignmentFault(std::string_view test, std::string_view copy,
                                  const std::vector<Edit>& edits) {
    std::size_t t = 0;
    std::size_t c = 0;
    for (std::size_t at = 0; at < edits.size(); ++at) {
        const Edit edit = edits[at];
        const std::string where = " at edit " + std::to_string(at);
        if (edit != Edit::Extra && t == test.size()) return "past the test's end" + where;
        if (edit != Edit::Missed && c == copy.size()) return "past the copy's end" + where;
        if (edit == Edit::Copied && test[t] != copy[c]) return "copied right but different" + where;
        if (edit == Edit::Wrong && test[t] == copy[c]) return "wrong but equal" + where;
        if (edit == Edit::Extra && at + 1 < edits.size() && edits[at + 1] != Edit::Extra &&
            edits[at + 1] != Edit::Copied)
            return "extra before an error" + where;
        if (edit != Edit::Extra) ++t;
        if (edit != Edit::Missed) ++c;
    }
    if (t != test.size()) return "the test is not used up";
    if (c != copy.size()) return "the copy is not used up";
    return "";
}

}  // namespace plor::test
