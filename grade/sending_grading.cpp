// The sending grading: a candidate's keyed copy graded against the exam
// text. This file runs the steps and gathers their results: the test's
// characters after its warm-up, the corrections, the alignment, each error
// with its kind and its codes, the word spaces between the groups both sides
// have, the ambiguous elements and the characters most often mistimed. The
// steps themselves stand in sending_corrections.cpp, sending_alignment.cpp
// and sending_fist.cpp, each a concern of its own.
#include "grade/sending_grading.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grade/grading.hpp"
#include "grade/sending_parts.hpp"
#include "text/morse_code.hpp"
#include "text/prosign.hpp"

namespace plor::grade {

using namespace sending;

namespace {

std::string codeOf(unsigned char folded) {
    const MorseCode code = morseCode(folded);
    std::string text;
    for (int element = 0; element < code.length; ++element) text.push_back(code.isDah(element) ? '-' : '.');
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
            if (prosign.text.front() != ProsignOpen)
                prosign.text.insert(prosign.text.begin(), ProsignOpen);
            else
                prosign.text.pop_back();
            prosign.text.push_back(static_cast<char>(character));
            prosign.text.push_back(ProsignClose);
            prosign.code += codeOf(character);
        } else {
            units.push_back({std::string(1, static_cast<char>(character)), codeOf(character), gap == Gap::Word, slot});
        }
        slot += sentWidth(character);
    }
    return units;
}

std::string joinedTests(const std::vector<TestUnit>& test, std::size_t from, std::size_t count, bool codes) {
    std::string text;
    for (std::size_t at = from; at < from + count; ++at) {
        if (at > from) text.push_back(' ');
        text += codes ? test[at].code : test[at].text;
    }
    return text;
}

std::string joinedKeyed(const std::vector<KeyedUnit>& keyed, std::size_t from, std::size_t count, bool codes) {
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

std::optional<SendingGrading> gradeSending(const SentText& test, const KeyedCopy& keyed) {
    const std::vector<TestUnit> tests = testUnitsOf(test);
    Corrected corrected = makeCorrections(keyed);
    // The copy graded as written keeps the warm-up keyed, as a written copy
    // does; the sending's own grading leaves it out.
    const std::string copy = joinedText(corrected.units, 0, corrected.units.size());
    if (warmUpOf(test) > 0) {
        const std::size_t warmUp = keyedWarmUpOf(corrected.units);
        corrected.units.erase(corrected.units.begin(), corrected.units.begin() + static_cast<std::ptrdiff_t>(warmUp));
        for (std::size_t& again : corrected.againAt) again = again > warmUp ? again - warmUp : 0;
    }
    const std::vector<KeyedUnit>& keyeds = corrected.units;
    if ((tests.size() + 1) > MaxSendingCells / (keyeds.size() + 1)) return std::nullopt;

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
                error.within =
                    group.step == Step::Split ? keyeds[group.keyed + 1].wordBefore : tests[group.test + 1].wordBefore;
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
            grading.fist.ambiguous.push_back({keyedSlots[k], keyedTests[k], e + 1, elements.size(), elements[e].units});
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
    if (named.size() > MaxMistimedNamed) named.resize(MaxMistimedNamed);
    grading.fist.mostMistimed = std::move(named);
    return grading;
}

}  // namespace plor::grade
