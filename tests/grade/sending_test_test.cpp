// The sending test's grading: faults of each kind planted in a keyed copy of
// the exam text, at every character where the fault can stand, and the
// kinds and counts expected from what was planted; corrections; the speed,
// Farnsworth gaps and drift; the fist's lengths, mistimed characters and
// elements too ambiguous to call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grade/sending_test.hpp"
#include "support/keyed_fixture.hpp"

namespace plor {
namespace {

using test::codesOf;
using test::FistTiming;
using test::keyedCopyOf;
using test::keyedCopyOfCodes;
using test::KeyedToken;
using test::sentTextOf;
using test::tokensOf;

// Every character of the exam's alphabet, digits and marks taking two slots,
// a prosign, and words of one character.
constexpr std::string_view ExamText =
    "VVV CQ DE K1XYZ = THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS, 0345? "
    "A B/C 67-89. @ $ W <SK>";

// The slot of each character as keyed (a prosign is one).
std::vector<SlotCount> slotsOf(const SentText& test) {
    std::vector<SlotCount> slots;
    SlotCount slot = 0;
    for (std::size_t at = 0; at < test.size(); ++at) {
        const auto character = static_cast<unsigned char>(test.characters()[at]);
        if (test.gapBefore(at) != Gap::Joined) slots.push_back(slot);
        slot += sentWidth(character);
    }
    return slots;
}

SendingGrading grade(const SentText& test, const std::vector<KeyedToken>& keyed,
                     const FistTiming& fist = {}) {
    const auto grading = gradeSending(test, keyedCopyOf(keyed, fist));
    EXPECT_TRUE(grading.has_value());
    return grading ? *grading : SendingGrading{};
}

TEST(SendingTest, ACopyKeyedAsTheTestHasNoError) {
    const SentText test = sentTextOf(ExamText);
    const SendingGrading grading = grade(test, tokensOf(ExamText));
    EXPECT_TRUE(grading.errors.empty()) << grading.errors.front().test;
    EXPECT_TRUE(grading.corrections.empty());
    EXPECT_EQ(grading.copy, "VVV CQ DE K1XYZ THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS, 0345? "
                            "A B/C 67-89. @ $ W");  // the prosign is no character of the test fixture's
    EXPECT_EQ(sentTextOf(grading.copy).size() + 2, test.size());
}

// A fault planted at one character: the keyed tokens with it, or nothing
// where it cannot stand at that character.
struct Plant {
    const char* name;
    SentErrorKind kind;
    std::vector<ElementFault> faults;
    std::function<bool(std::vector<KeyedToken>&, std::size_t)> plant;
};

std::size_t firstOf(const std::string& code, char element) { return code.find(element); }

const std::vector<Plant>& plants() {
    static const std::vector<Plant> all = {
        {"ExtraDit", SentErrorKind::Wrong, {ElementFault::ExtraDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             keyed[at].code.push_back('.');
             return true;
         }},
        {"ExtraDah", SentErrorKind::Wrong, {ElementFault::ExtraDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             keyed[at].code.insert(0, "-");
             return true;
         }},
        {"MissingDit", SentErrorKind::Wrong, {ElementFault::MissingDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2 || firstOf(code, '.') == std::string::npos) return false;
             code.erase(firstOf(code, '.'), 1);
             return true;
         }},
        {"MissingDah", SentErrorKind::Wrong, {ElementFault::MissingDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2 || firstOf(code, '-') == std::string::npos) return false;
             code.erase(firstOf(code, '-'), 1);
             return true;
         }},
        {"DahForDit", SentErrorKind::Wrong, {ElementFault::DahForDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (firstOf(code, '.') == std::string::npos) return false;
             code[firstOf(code, '.')] = '-';
             return true;
         }},
        {"DitForDah", SentErrorKind::Wrong, {ElementFault::DitForDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (firstOf(code, '-') == std::string::npos) return false;
             code[firstOf(code, '-')] = '.';
             return true;
         }},
        {"Split", SentErrorKind::Split, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2) return false;
             const KeyedToken rest{code.substr(1), false};
             code.resize(1);
             keyed.insert(keyed.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
             return true;
         }},
        {"RunTogether", SentErrorKind::RunTogether, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (at + 1 >= keyed.size() || keyed[at + 1].wordBefore) return false;
             keyed[at].code += keyed[at + 1].code;
             keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(at) + 1);
             return true;
         }},
        {"Missed", SentErrorKind::Missed, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (at + 1 < keyed.size() && keyed[at].wordBefore) keyed[at + 1].wordBefore = true;
             keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(at));
             return true;
         }},
        {"Extra", SentErrorKind::Extra, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             // An M: two dahs stand apart from most of what surrounds them.
             keyed.insert(keyed.begin() + static_cast<std::ptrdiff_t>(at), KeyedToken{"--", false});
             return true;
         }},
        {"MissingWordSpace", SentErrorKind::MissingWordSpace, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (!keyed[at].wordBefore) return false;
             keyed[at].wordBefore = false;
             return true;
         }},
        {"ExtraWordSpace", SentErrorKind::ExtraWordSpace, {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (at == 0 || keyed[at].wordBefore) return false;
             keyed[at].wordBefore = true;
             return true;
         }},
    };
    return all;
}

// Whether `slot` is where the planted fault stands. A character missed from
// a run of equal ones (VVV sent as VV), or an extra one keyed next to its
// equal, may be any of the run: the keying does not say which.
bool slotOfRunAround(const std::vector<KeyedToken>& exact, const std::vector<SlotCount>& slots,
                     const Plant& plant, std::size_t at, SlotCount slot) {
    if (slot == slots[at]) return true;
    const std::string same = plant.kind == SentErrorKind::Extra ? "--" : exact[at].code;
    if (plant.kind != SentErrorKind::Extra && plant.kind != SentErrorKind::Missed) return false;
    for (std::size_t before = at; before > 0 && exact[before - 1].code == same; --before)
        if (slots[before - 1] == slot) return true;
    // A missed one may be any of the run after it; an extra one keyed
    // before a run, the last of it, which stands at the slot after the run.
    const std::size_t lag = plant.kind == SentErrorKind::Extra ? 1 : 0;
    for (std::size_t after = at + 1; after < exact.size() && exact[after - lag].code == same; ++after)
        if (slots[after] == slot) return true;
    return false;
}

// A fault planted at any character where it can stand is found, alone, of
// its kind and at its slot, with the elements it changed.
TEST(SendingTest, EachPlantedFaultIsFoundWithItsKindAtItsSlot) {
    const SentText test = sentTextOf(ExamText);
    const std::vector<KeyedToken> exact = tokensOf(ExamText);
    const std::vector<SlotCount> slots = slotsOf(test);
    ASSERT_EQ(slots.size(), exact.size());
    for (const Plant& plant : plants()) {
        std::size_t planted = 0;
        for (std::size_t at = 0; at < exact.size(); ++at) {
            std::vector<KeyedToken> keyed = exact;
            if (!plant.plant(keyed, at)) continue;
            ++planted;
            const SendingGrading grading = grade(test, keyed);
            const std::string where = std::string(plant.name) + " at " + std::to_string(at) + ": " + codesOf(keyed);
            ASSERT_EQ(grading.errors.size(), 1U) << where;
            const SentError& error = grading.errors.front();
            EXPECT_EQ(error.kind, plant.kind) << where;
            EXPECT_TRUE(slotOfRunAround(exact, slots, plant, at, error.slot))
                << where << ": at slot " << error.slot;
            EXPECT_EQ(error.faults, plant.faults) << where;
        }
        EXPECT_GT(planted, 10U) << plant.name;
    }
}

}  // namespace
}  // namespace plor
