// The sending test's grading: corrections, the alignment of characters and of
// their elements, the word spaces, the speed and the fist.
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
#include "grade/sending_grading.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "grade/grading.hpp"
#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"

namespace plor::grade {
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

constexpr std::size_t ErrorSignDits = 8;

// A character of the test as it is keyed: a prosign's letters are one.
struct TestUnit {
    std::string text;  // a prosign as <SK>
    std::string code;  // '.' and '-'
    bool wordBefore = false;
    SlotCount slot = 0;
};

// A keyed character left after the corrections.
struct KeyedUnit {
    const KeyedCharacter* character = nullptr;
    std::string code;  // '.', '-' and '?'
    bool wordBefore = false;
};

std::string codeOf(unsigned char folded) {
    const MorseCode code = morseCode(folded);
    std::string text;
    for (int element = 0; element < code.length; ++element)
        text.push_back(code.isDah(element) ? '-' : '.');
    return text;
}

// The test's characters after its warm-up, which is not graded.
std::vector<TestUnit> testUnitsOf(const SentText& test) {
    std::vector<TestUnit> units;
    SlotCount slot = 0;
    const std::string_view characters = test.characters();
    const std::size_t warmUp = warmUpOf(test);
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const auto character = static_cast<unsigned char>(characters[at]);
        const Gap gap = test.gapBefore(at);
        if (at < warmUp) {
            slot += sentWidth(character);
            continue;
        }
        if (gap == Gap::Joined && !units.empty()) {
            TestUnit& prosign = units.back();
            if (prosign.text.front() != '<') prosign.text.insert(prosign.text.begin(), '<');
            else prosign.text.pop_back();
            prosign.text.push_back(static_cast<char>(character));
            prosign.text.push_back('>');
            prosign.code += codeOf(character);
        } else {
            units.push_back({std::string(1, static_cast<char>(character)), codeOf(character),
                             gap == Gap::Word, slot});
        }
        slot += sentWidth(character);
    }
    return units;
}

std::string keyedCodeOf(const KeyedCharacter& character) {
    std::string code;
    for (const KeyedElement& element : character.elements)
        code.push_back(element.kind == KeyedKind::Dit ? '.' : element.kind == KeyedKind::Dah ? '-' : '?');
    return code;
}

// The keyed characters with the corrections made, and the corrections, each
// with the index of the first character sent again.
struct Corrected {
    std::vector<KeyedUnit> units;
    std::vector<Correction> corrections;
    std::vector<std::size_t> againAt;
};

std::string joinedText(const std::vector<KeyedUnit>& units, std::size_t from, std::size_t to) {
    std::string text;
    bool space = false;
    for (std::size_t at = from; at < to; ++at) {
        space = space || units[at].wordBefore;
        const std::string& decoded = units[at].character->text;
        if (decoded.empty()) continue;
        if (space && !text.empty()) text.push_back(' ');
        text += decoded;
        space = false;
    }
    return text;
}

// The corrections made: an error sign takes back the last word kept so far
// (the word it interrupted or, after a word gap, the word before it), and
// the next character stands where that word stood, after its gap. A second
// error sign with nothing sent after the first takes back nothing more.
Corrected makeCorrections(const KeyedCopy& keyed) {
    Corrected corrected;
    std::vector<KeyedUnit>& units = corrected.units;
    bool open = false;  // a correction whose word sent again has not ended
    bool restoredWordBefore = false;
    auto closeCorrection = [&] {
        corrected.corrections.back().again = joinedText(units, corrected.againAt.back(), units.size());
        open = false;
    };
    for (const KeyedCharacter& character : keyed.characters) {
        const bool wordBefore = character.gapBefore == KeyedGap::Word;
        if (isErrorSign(character)) {
            if (open && units.size() == corrected.againAt.back()) continue;
            if (open) closeCorrection();
            std::size_t from = units.size();
            while (from > 0 && !units[from - 1].wordBefore) --from;
            if (from > 0) --from;  // the word's first character, after its gap
            Correction correction;
            correction.abandoned = joinedText(units, from, units.size());
            restoredWordBefore = from < units.size() && units[from].wordBefore;
            units.resize(from);
            corrected.corrections.push_back(std::move(correction));
            corrected.againAt.push_back(units.size());
            open = true;
            continue;
        }
        KeyedUnit unit{&character, keyedCodeOf(character), wordBefore};
        if (open && units.size() == corrected.againAt.back())
            unit.wordBefore = restoredWordBefore;
        else if (open && wordBefore)
            closeCorrection();
        units.push_back(std::move(unit));
    }
    if (open) closeCorrection();
    return corrected;
}

// The keyed characters of the warm-up: the leading words of V alone, which
// a candidate may send or not when the test has a warm-up.
std::size_t keyedWarmUpOf(const std::vector<KeyedUnit>& units) {
    std::size_t warmUp = 0;
    for (std::size_t at = 0; at < units.size(); ++at) {
        if (units[at].code != "...-") break;
        if (at + 1 == units.size() || units[at + 1].wordBefore) warmUp = at + 1;
    }
    return warmUp;
}

// The faults of one keyed code against the test's, and their cost.
struct ElementAlignment {
    int cost = 0;
    std::vector<ElementFault> faults;
};

int substitutionCost(char test, char keyed) {
    if (test == keyed) return 0;
    return keyed == '?' ? UnclearCost : ElementCost;
}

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
            if (i > 0 && j > 0)
                best = cost[at(i - 1, j - 1)] + substitutionCost(test[i - 1], keyed[j - 1]);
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
        if (i > 0 && j > 0 &&
            here == cost[at(i - 1, j - 1)] + substitutionCost(test[i - 1], keyed[j - 1])) {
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
            result.faults.push_back(k == '.' ? ElementFault::ExtraDit
                                    : k == '-' ? ElementFault::ExtraDah
                                               : ElementFault::ExtraElement);
            --j;
        }
    }
    std::reverse(result.faults.begin(), result.faults.end());
    return result;
}

// The cost alone, in two rows on the stack for the codes of characters and
// of two run together; longer ones (prosigns) take the full table.
// Whether two codes, joined on one side, differ by one element at most, an
// element too ambiguous to call taken as whichever call fits: the joined
// reading must not be lost to the doubt that the candidate is given.
bool differByOneAtMost(std::string_view test, std::string_view keyed, int cost) {
    if (cost <= ElementCost) return true;
    if (keyed.find('?') == std::string_view::npos) return false;
    return alignElements(test, keyed, true).faults.size() <= 1;
}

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
            row[j] = std::min({before[j - 1] + substitutionCost(test[i - 1], keyed[j - 1]),
                               before[j] + ElementCost, row[j - 1] + ElementCost});
        before = row;
    }
    return before[m];
}

// Whether two codes' lengths leave room for a cost of one fault at most.
bool nearInLength(std::size_t test, std::size_t keyed) {
    return test <= keyed + 1 && keyed <= test + 1;
}

// Whether a keyed code is the test's, element for element, where an element
// too ambiguous to call may stand for either kind.
bool matchesCode(std::string_view test, std::string_view keyed) {
    if (test.size() != keyed.size()) return false;
    for (std::size_t at = 0; at < test.size(); ++at)
        if (keyed[at] != test[at] && keyed[at] != '?') return false;
    return true;
}

int characterCost(const std::string& code) { return CharacterCost + static_cast<int>(code.size()); }

// What a step of the character alignment took: test units, keyed units.
enum class Step : std::uint8_t { Start, Pair, Split, RunTogether, Missed, Extra };

struct Group {
    Step step = Step::Pair;
    std::size_t test = 0;  // the first test unit
    std::size_t keyed = 0; // the first keyed unit
    std::size_t tests() const { return step == Step::RunTogether ? 2 : step == Step::Extra ? 0 : 1; }
    std::size_t keyeds() const { return step == Step::Split ? 2 : step == Step::Missed ? 0 : 1; }
};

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
constexpr bool testWordIn(std::size_t state) { return state >= 3; }
constexpr bool keyedWordIn(std::size_t state) { return state == 2 || state == 4; }

std::vector<Group> alignCharacters(const std::vector<TestUnit>& test, const std::vector<KeyedUnit>& keyed) {
    const std::size_t n = test.size();
    const std::size_t m = keyed.size();
    const std::size_t width = m + 1;
    constexpr std::int64_t Unreached = std::numeric_limits<std::int64_t>::max();
    // A step and the state it came from, for each cell and state.
    std::vector<std::uint8_t> traces((n + 1) * width * States, 0);
    // Three rows of costs: a run together reaches two rows back.
    std::vector<std::int64_t> rows(3 * width * States, Unreached);
    auto cost = [&](std::size_t i, std::size_t j, std::size_t state) -> std::int64_t& {
        return rows[((i % 3) * width + j) * States + state];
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
            auto relax = [&](std::size_t from, std::size_t fromI, std::size_t fromJ, std::int64_t added,
                             std::size_t to, Step step) {
                const std::int64_t before = cost(fromI, fromJ, from);
                if (before == Unreached) return;
                if (before + added < cost(i, j, to)) {
                    cost(i, j, to) = before + added;
                    traces[(i * width + j) * States + to] =
                        static_cast<std::uint8_t>(static_cast<std::size_t>(step) | (from << 3));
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
                    const std::size_t to = from == NoGroupYet
                                               ? NoGroupYet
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
                    const std::int64_t added = ErrorWeight + GapCost + elements +
                                               (keyed[j - 1].wordBefore ? GapCost : 0);
                    for (std::size_t from = 0; from < States; ++from)
                        relax(from, i - 1, j - 2, added + wordSpaceError(from, i - 1, j - 2),
                              stateOf(false, false), Step::Split);
                }
            }
            if (i > 1 && j > 0 &&
                nearInLength(test[i - 2].code.size() + test[i - 1].code.size(), keyed[j - 1].code.size())) {
                const std::string joined = test[i - 2].code + test[i - 1].code;
                const int elements = elementCost(joined, keyed[j - 1].code);
                if (differByOneAtMost(joined, keyed[j - 1].code, elements)) {
                    const std::int64_t added = ErrorWeight + GapCost + elements +
                                               (test[i - 1].wordBefore ? GapCost : 0);
                    for (std::size_t from = 0; from < States; ++from)
                        relax(from, i - 2, j - 1, added + wordSpaceError(from, i - 2, j - 1),
                              stateOf(false, false), Step::RunTogether);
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
        group.step = static_cast<Step>(trace & 7U);
        state = trace >> 3U;
        i -= group.tests();
        j -= group.keyeds();
        group.test = i;
        group.keyed = j;
        groups.push_back(group);
    }
    std::reverse(groups.begin(), groups.end());
    return groups;
}

std::string joinedTests(const std::vector<TestUnit>& test, std::size_t from, std::size_t count,
                        bool codes) {
    std::string text;
    for (std::size_t at = from; at < from + count; ++at) {
        if (at > from) text.push_back(' ');
        text += codes ? test[at].code : test[at].text;
    }
    return text;
}

std::string joinedKeyed(const std::vector<KeyedUnit>& keyed, std::size_t from, std::size_t count,
                        bool codes) {
    // A character no code is decoded as is left out of the text; its code
    // shows it.
    std::string text;
    for (std::size_t at = from; at < from + count; ++at) {
        const std::string& part = codes ? keyed[at].code : keyed[at].character->text;
        if (part.empty()) continue;
        if (!text.empty()) text.push_back(' ');
        text += part;
    }
    return text;
}

// Whether anything from `from` to `to` (not included) stands after a word gap.
template <typename Unit>
bool wordGapIn(const std::vector<Unit>& units, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at)
        if (units[at].wordBefore) return true;
    return false;
}

void addLength(LengthSpread& spread, double& squares, double units) {
    ++spread.count;
    spread.mean += units;
    squares += units * units;
}

void finishSpread(LengthSpread& spread, double squares) {
    if (spread.count == 0) return;
    const auto count = static_cast<double>(spread.count);
    spread.mean /= count;
    const double variance = squares / count - spread.mean * spread.mean;
    spread.deviation = variance > 0 ? std::sqrt(variance) : 0;
}

// The length between a dit and a dah, on the scale of ratios, from the
// elements called: an element too ambiguous to call is counted as the kind
// it is nearer, since leaving the short dahs and the long dits out would
// tell the candidate's dahs longer than they were keyed.
double ditDahBoundary(const KeyedCopy& keyed) {
    double dits = 0, dahs = 0;
    std::int64_t ditCount = 0, dahCount = 0;
    for (const KeyedCharacter& character : keyed.characters) {
        if (isErrorSign(character)) continue;
        for (const KeyedElement& element : character.elements) {
            if (element.kind == KeyedKind::Dit) dits += element.units, ++ditCount;
            if (element.kind == KeyedKind::Dah) dahs += element.units, ++dahCount;
        }
    }
    const double dit = ditCount > 0 ? dits / static_cast<double>(ditCount) : DitUnits;
    const double dah = dahCount > 0 ? dahs / static_cast<double>(dahCount) : DahUnits;
    return std::sqrt(dit * dah);
}

// Whether `element` counts as a dah, `boundary` apart from a dit.
bool countsAsDah(const KeyedElement& element, double boundary) {
    return element.kind == KeyedKind::Dah || (element.kind == KeyedKind::Unclear && element.units > boundary);
}

// The error sign's own dits and gaps are left out: eight dits or more keyed
// fast would tell a fist's dits shorter than its letters have them.
void measureLengths(const KeyedCopy& keyed, FistReport& fist) {
    double dits = 0, dahs = 0, elementGaps = 0, characterGaps = 0, wordGaps = 0;
    const double boundary = ditDahBoundary(keyed);
    for (const KeyedCharacter& character : keyed.characters) {
        if (isErrorSign(character)) continue;
        for (const KeyedElement& element : character.elements) {
            if (countsAsDah(element, boundary)) {
                addLength(fist.dahs, dahs, element.units);
            } else {
                addLength(fist.dits, dits, element.units);
            }
        }
        for (double gap : character.elementGaps) addLength(fist.elementGaps, elementGaps, gap);
        if (character.gapBefore == KeyedGap::Character)
            addLength(fist.characterGaps, characterGaps, character.gapUnits);
        if (character.gapBefore == KeyedGap::Word) addLength(fist.wordGaps, wordGaps, character.gapUnits);
    }
    finishSpread(fist.dits, dits);
    finishSpread(fist.dahs, dahs);
    finishSpread(fist.elementGaps, elementGaps);
    finishSpread(fist.characterGaps, characterGaps);
    finishSpread(fist.wordGaps, wordGaps);
}

bool isFar(double units, const LengthSpread& spread) {
    return spread.count > 0 && std::fabs(units - spread.mean) > MistimedShare * spread.mean;
}

bool isMistimed(const KeyedCharacter& character, const FistReport& fist) {
    for (const KeyedElement& element : character.elements)
        if (isFar(element.units, element.kind == KeyedKind::Dit ? fist.dits : fist.dahs)) return true;
    for (double gap : character.elementGaps)
        if (isFar(gap, fist.elementGaps)) return true;
    return false;
}

// The speed of each character, from its start to the next one's, against
// its start time; a straight line through them gives the start and the end.
void measureDrift(const KeyedCopy& keyed, FistReport& fist) {
    std::vector<std::pair<double, double>> points;  // start seconds, wpm
    const auto& characters = keyed.characters;
    for (std::size_t at = 0; at + 1 < characters.size(); ++at) {
        if (isErrorSign(characters[at])) continue;
        const double seconds = characters[at + 1].startSeconds - characters[at].startSeconds;
        const double units = characters[at].units() + characters[at + 1].gapUnits;
        if (seconds <= 0 || units <= 0) continue;
        points.emplace_back(characters[at].startSeconds, stopwatchWpm(units, seconds));
    }
    if (points.size() < 3) return;
    double t = 0, w = 0;
    for (const auto& [seconds, wpm] : points) {
        t += seconds;
        w += wpm;
    }
    const auto count = static_cast<double>(points.size());
    t /= count;
    w /= count;
    double tt = 0, tw = 0;
    for (const auto& [seconds, wpm] : points) {
        tt += (seconds - t) * (seconds - t);
        tw += (seconds - t) * (wpm - w);
    }
    const double slope = tt > 0 ? tw / tt : 0;
    fist.hasDrift = true;
    fist.startWpm = w + slope * (points.front().first - t);
    fist.endWpm = w + slope * (points.back().first - t);
}

// The standard units of what was keyed, from its first key-down to its last
// key-up: each element by its call (one too ambiguous to call by the nearer
// of the two, as the fist counts it), each gap by its kind. A stopwatch
// counts these.
double standardUnitsOf(const KeyedCopy& keyed) {
    const double boundary = ditDahBoundary(keyed);
    double units = 0;
    for (const KeyedCharacter& character : keyed.characters) {
        for (const KeyedElement& element : character.elements) {
            units += countsAsDah(element, boundary) ? DahUnits : DitUnits;
        }
        units += static_cast<double>(character.elementGaps.size()) * ElementGapUnits;
        if (character.gapBefore == KeyedGap::Character) units += CharacterGapUnits;
        if (character.gapBefore == KeyedGap::Word) units += WordGapUnits;
    }
    return units;
}

SpeedSent measureSpeed(const KeyedCopy& keyed) {
    SpeedSent speed;
    const auto& characters = keyed.characters;
    if (characters.empty()) return speed;
    // The character speed: the units the candidate keyed, as long as each
    // was, over the time from the first character's start to the last's.
    double units = 0;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (at + 1 < characters.size()) units += characters[at].units();
        if (at > 0) units += characters[at].gapUnits;
    }
    const double between = characters.back().startSeconds - characters.front().startSeconds;
    const double unitSeconds = between > 0 && units > 0 ? between / units : keyed.unitSeconds;
    if (!(unitSeconds > 0)) return speed;
    speed.characterWpm = wpmOfUnit(unitSeconds);
    // The overall speed is the stopwatch's, as an exam's speed is timed.
    const double seconds = characters.back().endSeconds - characters.front().startSeconds;
    speed.wpm = seconds > 0 ? stopwatchWpm(standardUnitsOf(keyed), seconds) : speed.characterWpm;
    return speed;
}

}  // namespace

std::string_view describeFault(ElementFault fault) {
    switch (fault) {
    case ElementFault::ExtraDit: return "an extra dit";
    case ElementFault::ExtraDah: return "an extra dah";
    case ElementFault::ExtraElement: return "an extra element too ambiguous to call";
    case ElementFault::MissingDit: return "a missing dit";
    case ElementFault::MissingDah: return "a missing dah";
    case ElementFault::DahForDit: return "a dah for a dit";
    case ElementFault::DitForDah: return "a dit for a dah";
    }
    return "";
}

bool isErrorSign(const KeyedCharacter& character) {
    if (character.elements.size() < ErrorSignDits) return false;
    for (const KeyedElement& element : character.elements)
        if (element.kind != KeyedKind::Dit) return false;
    return true;
}

std::optional<SendingGrading> gradeSending(const SentText& test, const KeyedCopy& keyed) {
    const std::vector<TestUnit> tests = testUnitsOf(test);
    Corrected corrected = makeCorrections(keyed);
    // The copy graded as written keeps the warm-up keyed, as a written copy
    // does; the sending's own grading leaves it out.
    const std::string copy = joinedText(corrected.units, 0, corrected.units.size());
    if (warmUpOf(test) > 0) {
        const std::size_t warmUp = keyedWarmUpOf(corrected.units);
        corrected.units.erase(corrected.units.begin(),
                              corrected.units.begin() + static_cast<std::ptrdiff_t>(warmUp));
        for (std::size_t& again : corrected.againAt) again = again > warmUp ? again - warmUp : 0;
    }
    const std::vector<KeyedUnit>& keyeds = corrected.units;
    if ((tests.size() + 1) > MostSendingCells / (keyeds.size() + 1)) return std::nullopt;

    SendingGrading grading;
    grading.copy = copy;
    measureLengths(keyed, grading.fist);
    measureDrift(keyed, grading.fist);
    grading.speed = measureSpeed(keyed);

    const std::vector<Group> groups = alignCharacters(tests, keyeds);
    const SlotCount endSlot = test.slots();
    auto slotAt = [&](std::size_t unit) { return unit < tests.size() ? tests[unit].slot : endSlot; };
    std::vector<SlotCount> keyedSlots(keyeds.size(), endSlot);
    std::vector<std::string> keyedTests(keyeds.size());
    std::map<std::string, MistimedCharacter> mistimed;
    std::vector<std::string> mistimedOrder;  // first seen first

    const Group* anchor = nullptr;  // the last group with characters on both sides
    for (const Group& group : groups) {
        const SlotCount slot = slotAt(group.test);
        for (std::size_t k = group.keyed; k < group.keyed + group.keyeds(); ++k) {
            keyedSlots[k] = slot;
            if (group.tests() > 0) keyedTests[k] = joinedTests(tests, group.test, group.tests(), false);
        }
        if (group.tests() > 0 && group.keyeds() > 0) {
            // A word space is looked for between two groups that both sides
            // have; what was missed or extra between them moves it with them.
            const std::size_t testFrom = anchor ? anchor->test + anchor->tests() : group.test;
            const std::size_t keyedFrom = anchor ? anchor->keyed + anchor->keyeds() : group.keyed;
            if (anchor != nullptr) {
                const bool testWord = wordGapIn(tests, testFrom, group.test + 1);
                const bool keyedWord = wordGapIn(keyeds, keyedFrom, group.keyed + 1);
                if (testWord != keyedWord) {
                    SentError error;
                    error.kind = testWord ? SentErrorKind::MissingWordSpace : SentErrorKind::ExtraWordSpace;
                    error.slot = slot;
                    error.test = tests[group.test].text;
                    grading.errors.push_back(std::move(error));
                }
            }
            anchor = &group;
        }
        SentError error;
        error.slot = slot;
        error.test = joinedTests(tests, group.test, group.tests(), false);
        error.testCode = joinedTests(tests, group.test, group.tests(), true);
        error.sent = joinedKeyed(keyeds, group.keyed, group.keyeds(), false);
        error.sentCode = joinedKeyed(keyeds, group.keyed, group.keyeds(), true);
        std::string testCode;
        std::string keyedCode;
        for (std::size_t t = group.test; t < group.test + group.tests(); ++t) testCode += tests[t].code;
        for (std::size_t k = group.keyed; k < group.keyed + group.keyeds(); ++k) keyedCode += keyeds[k].code;
        error.faults = alignElements(testCode, keyedCode, true).faults;
        switch (group.step) {
        case Step::Pair:
            if (error.faults.empty()) {
                const KeyedCharacter& character = *keyeds[group.keyed].character;
                if (keyedCode.find('?') != std::string::npos) break;
                auto [entry, added] = mistimed.try_emplace(error.test);
                if (added) {
                    entry->second.character = error.test;
                    mistimedOrder.push_back(error.test);
                }
                ++entry->second.sent;
                if (isMistimed(character, grading.fist)) ++entry->second.mistimed;
                break;
            }
            error.kind = SentErrorKind::Wrong;
            grading.errors.push_back(std::move(error));
            break;
        case Step::Split:
        case Step::RunTogether:
            // A word gap inside the pair is told with it: a character split
            // by a word gap, or two run together across one, is one error.
            error.kind = group.step == Step::Split ? SentErrorKind::Split : SentErrorKind::RunTogether;
            error.within = group.step == Step::Split ? keyeds[group.keyed + 1].wordBefore
                                                     : tests[group.test + 1].wordBefore;
            grading.errors.push_back(std::move(error));
            break;
        case Step::Missed:
            error.kind = SentErrorKind::Missed;
            error.faults.clear();
            grading.errors.push_back(std::move(error));
            break;
        case Step::Extra:
            error.kind = SentErrorKind::Extra;
            error.faults.clear();
            grading.errors.push_back(std::move(error));
            break;
        case Step::Start: break;
        }
    }

    for (std::size_t c = 0; c < corrected.corrections.size(); ++c) {
        const std::size_t again = corrected.againAt[c];
        corrected.corrections[c].slot = again < keyedSlots.size() ? keyedSlots[again] : endSlot;
    }
    grading.corrections = std::move(corrected.corrections);

    for (std::size_t k = 0; k < keyeds.size(); ++k) {
        const auto& elements = keyeds[k].character->elements;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            if (elements[e].kind != KeyedKind::Unclear) continue;
            grading.fist.ambiguous.push_back(
                {keyedSlots[k], keyedTests[k], e + 1, elements.size(), elements[e].units});
        }
    }

    std::vector<MistimedCharacter> named;
    for (const std::string& character : mistimedOrder)
        if (mistimed[character].mistimed > 0) named.push_back(mistimed[character]);
    // Most often mistimed first; of equal counts, the larger share, then the
    // first in the test.
    std::stable_sort(named.begin(), named.end(), [](const MistimedCharacter& a, const MistimedCharacter& b) {
        if (a.mistimed != b.mistimed) return a.mistimed > b.mistimed;
        return a.mistimed * b.sent > b.mistimed * a.sent;
    });
    if (named.size() > MostMistimedNamed) named.resize(MostMistimedNamed);
    grading.fist.mostMistimed = std::move(named);
    return grading;
}

}  // namespace plor::grade
