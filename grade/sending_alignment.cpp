// The sending grading's alignment: the keyed characters, corrections made,
// against the test's, and each pair element by element, so that every fault
// has its kind.
//
// The alignment is by characters, since the decoder has already cut the
// sending into characters at its gaps; what a character was keyed as is then
// compared element by element with the test's code. Of all the readings of
// the keyed copy, the one with the fewest errors is taken, as an examiner
// gives the candidate the benefit of the doubt: a character keyed with
// faults is one error, never a missed one and an extra one. A split or a run
// together is a reading only where the joined codes differ by one element at
// most. Between readings with as many errors, whole-number costs choose, the
// same on every platform:
//   - an element too many, too few, or of the other kind: 2; one too
//     ambiguous to call in place of either kind: 1;
//   - a split or a run together: 3, and the elements' costs of the joined
//     codes;
//   - a character missed or one too many: 4, and 1 for each of its elements,
//     so that of two equal characters, EE sent as E, one is missed
//     rather than two run together.
// Of readings of equal cost, a pair of characters is taken first, then a
// missed or an extra character, then a split or a run together.
#include "grade/sending_parts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace plor::grade::sending {
namespace {

// Each error weighs more than the element costs of any alignment, so that
// of all readings the one with the fewest errors is taken, as an examiner
// gives the candidate the benefit of the doubt; the element costs choose
// between readings with as many errors.
constexpr std::int64_t ErrorWeight = std::int64_t{1} << 40;
constexpr int ElementCost = 2;
constexpr int UnclearCost = 1;
constexpr int GapCost = 3;
constexpr int CharacterCost = 4;

int substitutionCost(char test, char keyed) {
    if (test == keyed) return 0;
    return keyed == '?' ? UnclearCost : ElementCost;
}

}  // namespace

ElementAlignment alignElements(std::string_view test, std::string_view keyed, bool withFaults) {
    ElementAlignment result;
    if (test == keyed) return result;
    const std::size_t n = test.size();
    const std::size_t m = keyed.size();
    std::vector<int> cost((n + 1) * (m + 1));
    auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            if (i == 0 && j == 0) continue;
            int best = std::numeric_limits<int>::max();
            if (i > 0 && j > 0) best = cost[at(i - 1, j - 1)] + substitutionCost(test[i - 1], keyed[j - 1]);
            if (i > 0) best = std::min(best, cost[at(i - 1, j)] + ElementCost);
            if (j > 0) best = std::min(best, cost[at(i, j - 1)] + ElementCost);
            cost[at(i, j)] = best;
        }
    }
    result.cost = cost[at(n, m)];
    if (!withFaults) return result;
    // Traced back from the end: a pair of elements before a missing one,
    // a missing one before an extra one.
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        const int here = cost[at(i, j)];
        if (i > 0 && j > 0 && here == cost[at(i - 1, j - 1)] + substitutionCost(test[i - 1], keyed[j - 1])) {
            const char t = test[i - 1];
            const char k = keyed[j - 1];
            if (t == '.' && k == '-') result.faults.push_back(ElementFault::DahForDit);
            if (t == '-' && k == '.') result.faults.push_back(ElementFault::DitForDah);
            --i;
            --j;
        } else if (i > 0 && here == cost[at(i - 1, j)] + ElementCost) {
            result.faults.push_back(test[i - 1] == '.' ? ElementFault::MissingDit : ElementFault::MissingDah);
            --i;
        } else {
            const char k = keyed[j - 1];
            result.faults.push_back(k == '.'   ? ElementFault::ExtraDit
                                    : k == '-' ? ElementFault::ExtraDah
                                               : ElementFault::ExtraElement);
            --j;
        }
    }
    std::reverse(result.faults.begin(), result.faults.end());
    return result;
}

namespace {

// Whether two codes, joined on one side, differ by one element at most, an
// element too ambiguous to call taken as whichever call fits: the joined
// reading must not be lost to the doubt that the candidate is given.
bool differByOneAtMost(std::string_view test, std::string_view keyed, int cost) {
    if (cost <= ElementCost) return true;
    if (keyed.find('?') == std::string_view::npos) return false;
    return alignElements(test, keyed, true).faults.size() <= 1;
}

// The cost alone, in two rows on the stack for the codes of characters and
// of two run together; longer ones (prosigns) take the full table.
int elementCost(std::string_view test, std::string_view keyed) {
    if (test == keyed) return 0;
    constexpr std::size_t Most = 32;
    if (keyed.size() >= Most) return alignElements(test, keyed, false).cost;
    std::array<int, Most> before{};
    std::array<int, Most> row{};
    const std::size_t m = keyed.size();
    for (std::size_t j = 0; j <= m; ++j) before[j] = static_cast<int>(j) * ElementCost;
    for (std::size_t i = 1; i <= test.size(); ++i) {
        row[0] = static_cast<int>(i) * ElementCost;
        for (std::size_t j = 1; j <= m; ++j)
            row[j] = std::min({before[j - 1] + substitutionCost(test[i - 1], keyed[j - 1]), before[j] + ElementCost,
                               row[j - 1] + ElementCost});
        before = row;
    }
    return before[m];
}

// Whether two codes' lengths leave room for a cost of one fault at most.
bool nearInLength(std::size_t test, std::size_t keyed) { return test <= keyed + 1 && keyed <= test + 1; }

// Whether a keyed code is the test's, element for element, where an element
// too ambiguous to call may stand for either kind.
bool matchesCode(std::string_view test, std::string_view keyed) {
    if (test.size() != keyed.size()) return false;
    for (std::size_t at = 0; at < test.size(); ++at)
        if (keyed[at] != test[at] && keyed[at] != '?') return false;
    return true;
}

int characterCost(const std::string& code) { return CharacterCost + static_cast<int>(code.size()); }

// The word spaces are part of the alignment, counted as the report counts
// them: between two groups that both sides have, the test has a word gap if
// one stands before its next group or before anything missed since the
// last, and the keying likewise. So each cell has five states: no such group
// yet, or one with whether a word gap of each side is pending.
constexpr std::size_t States = 5;
constexpr std::size_t NoGroupYet = 0;

constexpr std::size_t stateOf(bool testWord, bool keyedWord) {
    return std::size_t{1} + (testWord ? std::size_t{2} : 0) + (keyedWord ? std::size_t{1} : 0);
}
constexpr bool testWordIn(std::size_t state) { return state >= stateOf(true, false); }
constexpr bool keyedWordIn(std::size_t state) { return state == stateOf(false, true) || state == stateOf(true, true); }

// A trace is one byte: the step in its low bits, the state it came from
// above them. Both are read back where the path is traced.
constexpr unsigned StepBits = 3;
constexpr unsigned StepMask = (1U << StepBits) - 1;
static_assert(static_cast<unsigned>(Step::Extra) <= StepMask, "a step fits in its bits");
static_assert(((States - 1) << StepBits) <= 0xFFU, "a step and a state fit in a trace's byte");

// Three rows of costs are kept: a run together reaches two rows back.
constexpr std::size_t CostRows = 3;

}  // namespace

std::vector<Group> alignCharacters(const std::vector<TestUnit>& test, const std::vector<KeyedUnit>& keyed) {
    const std::size_t n = test.size();
    const std::size_t m = keyed.size();
    const std::size_t width = m + 1;
    constexpr std::int64_t Unreached = std::numeric_limits<std::int64_t>::max();
    // A step and the state it came from, for each cell and state.
    std::vector<std::uint8_t> traces((n + 1) * width * States, 0);
    std::vector<std::int64_t> rows(CostRows * width * States, Unreached);
    auto cost = [&](std::size_t i, std::size_t j, std::size_t state) -> std::int64_t& {
        return rows[((i % CostRows) * width + j) * States + state];
    };
    auto wordSpaceError = [&](std::size_t state, std::size_t t, std::size_t k) -> std::int64_t {
        if (state == NoGroupYet) return 0;
        const bool testWord = testWordIn(state) || test[t].wordBefore;
        const bool keyedWord = keyedWordIn(state) || keyed[k].wordBefore;
        return testWord != keyedWord ? ErrorWeight : 0;
    };
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 0; j <= m; ++j) {
            for (std::size_t state = 0; state < States; ++state) cost(i, j, state) = Unreached;
            if (i == 0 && j == 0) {
                cost(0, 0, NoGroupYet) = 0;
                continue;
            }
            auto relax = [&](std::size_t from, std::size_t fromI, std::size_t fromJ, std::int64_t added, std::size_t to,
                             Step step) {
                const std::int64_t before = cost(fromI, fromJ, from);
                if (before == Unreached) return;
                if (before + added < cost(i, j, to)) {
                    cost(i, j, to) = before + added;
                    traces[(i * width + j) * States + to] =
                        static_cast<std::uint8_t>(static_cast<std::size_t>(step) | (from << StepBits));
                }
            };
            if (i > 0 && j > 0) {
                const std::int64_t elements = elementCost(test[i - 1].code, keyed[j - 1].code);
                const std::int64_t error = matchesCode(test[i - 1].code, keyed[j - 1].code) ? 0 : ErrorWeight;
                for (std::size_t from = 0; from < States; ++from)
                    relax(from, i - 1, j - 1, elements + error + wordSpaceError(from, i - 1, j - 1),
                          stateOf(false, false), Step::Pair);
            }
            if (i > 0) {
                const std::int64_t added = ErrorWeight + characterCost(test[i - 1].code);
                for (std::size_t from = 0; from < States; ++from) {
                    const std::size_t to = from == NoGroupYet
                                               ? NoGroupYet
                                               : stateOf(testWordIn(from) || test[i - 1].wordBefore, keyedWordIn(from));
                    relax(from, i - 1, j, added, to, Step::Missed);
                }
            }
            if (j > 0) {
                const std::int64_t added = ErrorWeight + characterCost(keyed[j - 1].code);
                for (std::size_t from = 0; from < States; ++from) {
                    const std::size_t to =
                        from == NoGroupYet ? NoGroupYet
                                           : stateOf(testWordIn(from), keyedWordIn(from) || keyed[j - 1].wordBefore);
                    relax(from, i, j - 1, added, to, Step::Extra);
                }
            }
            // A split or a run together only where the joined codes differ
            // by one element at most: two characters that have nothing to
            // do with the one keyed were not run together. A word gap inside
            // is part of the same error, and costs as a gap does.
            if (i > 0 && j > 1 &&
                nearInLength(test[i - 1].code.size(), keyed[j - 2].code.size() + keyed[j - 1].code.size())) {
                const std::string joined = keyed[j - 2].code + keyed[j - 1].code;
                const int elements = elementCost(test[i - 1].code, joined);
                if (differByOneAtMost(test[i - 1].code, joined, elements)) {
                    const std::int64_t added =
                        ErrorWeight + GapCost + elements + (keyed[j - 1].wordBefore ? GapCost : 0);
                    for (std::size_t from = 0; from < States; ++from)
                        relax(from, i - 1, j - 2, added + wordSpaceError(from, i - 1, j - 2), stateOf(false, false),
                              Step::Split);
                }
            }
            if (i > 1 && j > 0 &&
                nearInLength(test[i - 2].code.size() + test[i - 1].code.size(), keyed[j - 1].code.size())) {
                const std::string joined = test[i - 2].code + test[i - 1].code;
                const int elements = elementCost(joined, keyed[j - 1].code);
                if (differByOneAtMost(joined, keyed[j - 1].code, elements)) {
                    const std::int64_t added =
                        ErrorWeight + GapCost + elements + (test[i - 1].wordBefore ? GapCost : 0);
                    for (std::size_t from = 0; from < States; ++from)
                        relax(from, i - 2, j - 1, added + wordSpaceError(from, i - 2, j - 1), stateOf(false, false),
                              Step::RunTogether);
                }
            }
        }
    }
    std::size_t state = 0;
    for (std::size_t last = 1; last < States; ++last)
        if (cost(n, m, last) < cost(n, m, state)) state = last;
    std::vector<Group> groups;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
        const std::uint8_t trace = traces[(i * width + j) * States + state];
        Group group;
        group.step = static_cast<Step>(trace & StepMask);
        state = trace >> StepBits;
        i -= group.tests();
        j -= group.keyeds();
        group.test = i;
        group.keyed = j;
        groups.push_back(group);
    }
    std::reverse(groups.begin(), groups.end());
    return groups;
}

}  // namespace plor::grade::sending
