// The sending test's grading: faults of each kind planted in a keyed copy of
// the exam text, at every character where the fault can stand, and the
// kinds and counts expected from what was planted; corrections; the speed,
// Farnsworth gaps and drift; the fist's lengths, mistimed characters and
// elements too ambiguous to call.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grade/sending_grading.hpp"
#include "support/keyed_fixture.hpp"

namespace plor::grade {
namespace {

using test::codesOf;
using test::FistTiming;
using test::keyedCopyOf;
using test::keyedCopyOfCodes;
using test::KeyedToken;
using test::sentTextOf;
using test::tokensOf;

// Every character of the exam's alphabet, digits and marks taking two slots,
// a prosign, a run of equal characters, and words of one character.
constexpr std::string_view ExamText =
    "CQ CQ DE K1XYZ = VVV THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS, 0345? "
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

SendingGrading grade(const SentText& test, const std::vector<KeyedToken>& keyed, const FistTiming& fist = {}) {
    const auto grading = gradeSending(test, keyedCopyOf(keyed, fist));
    EXPECT_TRUE(grading.has_value());
    return grading ? *grading : SendingGrading{};
}

TEST(SendingGrading, ACopyKeyedAsTheTestHasNoError) {
    const SentText test = sentTextOf(ExamText);
    const SendingGrading grading = grade(test, tokensOf(ExamText));
    EXPECT_TRUE(grading.errors.empty()) << grading.errors.front().test;
    EXPECT_TRUE(grading.corrections.empty());
    EXPECT_EQ(grading.copy,
              "CQ CQ DE K1XYZ VVV THE QUICK BROWN FOX JUMPS OVER 12 LAZY DOGS, 0345? "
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
        {"ExtraDit",
         SentErrorKind::Wrong,
         {ElementFault::ExtraDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             keyed[at].code.push_back('.');
             return true;
         }},
        {"ExtraDah",
         SentErrorKind::Wrong,
         {ElementFault::ExtraDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             keyed[at].code.insert(0, "-");
             return true;
         }},
        {"MissingDit",
         SentErrorKind::Wrong,
         {ElementFault::MissingDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2 || firstOf(code, '.') == std::string::npos) return false;
             code.erase(firstOf(code, '.'), 1);
             return true;
         }},
        {"MissingDah",
         SentErrorKind::Wrong,
         {ElementFault::MissingDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2 || firstOf(code, '-') == std::string::npos) return false;
             code.erase(firstOf(code, '-'), 1);
             return true;
         }},
        {"DahForDit",
         SentErrorKind::Wrong,
         {ElementFault::DahForDit},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (firstOf(code, '.') == std::string::npos) return false;
             code[firstOf(code, '.')] = '-';
             return true;
         }},
        {"DitForDah",
         SentErrorKind::Wrong,
         {ElementFault::DitForDah},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (firstOf(code, '-') == std::string::npos) return false;
             code[firstOf(code, '-')] = '.';
             return true;
         }},
        {"Split",
         SentErrorKind::Split,
         {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             std::string& code = keyed[at].code;
             if (code.size() < 2) return false;
             const KeyedToken rest{code.substr(1), false};
             code.resize(1);
             keyed.insert(keyed.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
             return true;
         }},
        {"RunTogether",
         SentErrorKind::RunTogether,
         {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (at + 1 >= keyed.size() || keyed[at + 1].wordBefore) return false;
             keyed[at].code += keyed[at + 1].code;
             keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(at) + 1);
             return true;
         }},
        {"Missed",
         SentErrorKind::Missed,
         {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (at + 1 < keyed.size() && keyed[at].wordBefore) keyed[at + 1].wordBefore = true;
             keyed.erase(keyed.begin() + static_cast<std::ptrdiff_t>(at));
             return true;
         }},
        {"Extra",
         SentErrorKind::Extra,
         {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             // An M: two dahs stand apart from most of what surrounds them.
             keyed.insert(keyed.begin() + static_cast<std::ptrdiff_t>(at), KeyedToken{"--", false});
             return true;
         }},
        {"MissingWordSpace",
         SentErrorKind::MissingWordSpace,
         {},
         [](std::vector<KeyedToken>& keyed, std::size_t at) {
             if (!keyed[at].wordBefore) return false;
             keyed[at].wordBefore = false;
             return true;
         }},
        {"ExtraWordSpace",
         SentErrorKind::ExtraWordSpace,
         {},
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
bool slotOfRunAround(const std::vector<KeyedToken>& exact, const std::vector<SlotCount>& slots, const Plant& plant,
                     std::size_t at, SlotCount slot) {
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
// its kind and at its slot, with the elements it changed. Not at the first
// and the last character: what is keyed before the test's first character
// and after its last is not graded, so a piece split off there may be read
// as such, and the fault as another.
TEST(SendingGrading, EachPlantedFaultIsFoundWithItsKindAtItsSlot) {
    const SentText test = sentTextOf(ExamText);
    const std::vector<KeyedToken> exact = tokensOf(ExamText);
    const std::vector<SlotCount> slots = slotsOf(test);
    ASSERT_EQ(slots.size(), exact.size());
    for (const Plant& plant : plants()) {
        std::size_t planted = 0;
        for (std::size_t at = 1; at + 1 < exact.size(); ++at) {
            std::vector<KeyedToken> keyed = exact;
            if (!plant.plant(keyed, at)) continue;
            ++planted;
            const SendingGrading grading = grade(test, keyed);
            const std::string where = std::string(plant.name) + " at " + std::to_string(at) + ": " + codesOf(keyed);
            ASSERT_EQ(grading.errors.size(), 1U) << where;
            const SentError& error = grading.errors.front();
            EXPECT_EQ(error.kind, plant.kind) << where;
            EXPECT_TRUE(slotOfRunAround(exact, slots, plant, at, error.slot)) << where << ": at slot " << error.slot;
            EXPECT_EQ(error.faults, plant.faults) << where;
        }
        EXPECT_GT(planted, 10U) << plant.name;
    }
}

// Faults of every kind planted far apart in one copy: each is counted once,
// with its kind, and no other error appears between them.
TEST(SendingGrading, FaultsPlantedTogetherAreCountedByKind) {
    const SentText test = sentTextOf(ExamText);
    std::vector<KeyedToken> keyed = tokensOf(ExamText);
    std::map<SentErrorKind, int> planted;
    // From the end, so that a plant does not move the places still to come;
    // every sixth character, so that no two faults touch.
    std::size_t at = keyed.size() - 3;
    for (std::size_t round = 0; round < 2; ++round) {
        for (const Plant& plant : plants()) {
            while (at > 1 && !plant.plant(keyed, at)) at -= 1;
            if (at <= 1) break;
            ++planted[plant.kind];
            at = at > 6 ? at - 6 : 0;
        }
    }
    const SendingGrading grading = grade(test, keyed);
    std::map<SentErrorKind, int> found;
    for (const SentError& error : grading.errors) ++found[error.kind];
    EXPECT_EQ(found, planted) << codesOf(keyed);
    EXPECT_EQ(grading.uncorrected(), static_cast<std::int64_t>(grading.errors.size()));
}

// Faults planted at random, touching or not: the reading with the fewest
// errors never has more errors than were planted, and its errors stand in
// the test's order.
TEST(SendingGrading, RandomFaultsGiveNoMoreErrorsThanPlanted) {
    const SentText test = sentTextOf(ExamText);
    const std::vector<KeyedToken> exact = tokensOf(ExamText);
    std::uint64_t state = 7;
    auto next = [&state](std::size_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((state >> 33) % below);
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<KeyedToken> keyed = exact;
        std::size_t planted = 0;
        const std::size_t faults = 1 + next(6);
        for (std::size_t fault = 0; fault < faults && !keyed.empty(); ++fault) {
            const Plant& plant = plants()[next(plants().size())];
            if (plant.plant(keyed, next(keyed.size()))) ++planted;
        }
        const SendingGrading grading = grade(test, keyed);
        EXPECT_LE(grading.uncorrected(), static_cast<std::int64_t>(planted)) << codesOf(keyed);
        for (std::size_t at = 1; at < grading.errors.size(); ++at)
            EXPECT_LE(grading.errors[at - 1].slot, grading.errors[at].slot) << codesOf(keyed);
    }
}

// A word gap inside a split, or between two characters run together, is
// told with it, as one error.
TEST(SendingGrading, AWordGapWithinASplitOrARunTogetherIsPartOfIt) {
    const SendingGrading split = grade(sentTextOf("MA AN"), test::tokensOfCodes("-- . / - / .- -."));
    ASSERT_EQ(split.errors.size(), 1U);
    EXPECT_EQ(split.errors[0].kind, SentErrorKind::Split);
    EXPECT_TRUE(split.errors[0].within);

    const SendingGrading joined = grade(sentTextOf("ME T MAN"), test::tokensOfCodes("-- .- / -- .- -."));
    ASSERT_EQ(joined.errors.size(), 1U);
    EXPECT_EQ(joined.errors[0].kind, SentErrorKind::RunTogether);
    EXPECT_EQ(joined.errors[0].test, "E T");
    EXPECT_TRUE(joined.errors[0].within);

    const SendingGrading plain = grade(sentTextOf("ME T MAN"), test::tokensOfCodes("-- . / - / -- .- -."));
    EXPECT_TRUE(plain.errors.empty());
}

// A word space belongs with the characters after it: one missed after a
// word gap leaves the gap to the next, which is no error.
TEST(SendingGrading, AWordGapMovesPastWhatWasMissedOrExtra) {
    const SendingGrading missed = grade(sentTextOf("AB CD"), test::tokensOfCodes(".- -... / -.."));
    ASSERT_EQ(missed.errors.size(), 1U);
    EXPECT_EQ(missed.errors[0].kind, SentErrorKind::Missed);
    const SendingGrading extra = grade(sentTextOf("AB CD"), test::tokensOfCodes(".- -... / -- -.-. -.."));
    ASSERT_EQ(extra.errors.size(), 1U);
    EXPECT_EQ(extra.errors[0].kind, SentErrorKind::Extra);
    const SendingGrading word = grade(sentTextOf("AB CD"), test::tokensOfCodes(".- -... / -- / -.-. -.."));
    ASSERT_EQ(word.errors.size(), 1U);
    EXPECT_EQ(word.errors[0].kind, SentErrorKind::Extra);
}

TEST(SendingGrading, AProsignSentAsItsLettersIsSplit) {
    const SentText test = sentTextOf("73 <SK>");
    const SendingGrading grading = grade(test, test::tokensOfCodes("--... ...-- / ... -.-"));
    ASSERT_EQ(grading.errors.size(), 1U);
    EXPECT_EQ(grading.errors[0].kind, SentErrorKind::Split);
    EXPECT_EQ(grading.errors[0].test, "<SK>");
    EXPECT_EQ(grading.errors[0].sent, "S K");
    EXPECT_EQ(grading.errors[0].slot, 4);
}

struct CorrectionCase {
    const char* name;
    const char* keyed;  // codes, ........ the error sign
    const char* copy;   // the copy graded as written
    std::vector<std::string> abandoned;
    std::vector<std::string> again;
    std::size_t errors;
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class Corrections : public testing::TestWithParam<CorrectionCase> {};

// THE QUICK FOX: - .... . / --.- ..- .. -.-. -.- / ..-. --- -..-
TEST_P(Corrections, TakeBackAWordAndAreNotCounted) {
    const CorrectionCase& c = GetParam();
    const SentText test = sentTextOf("THE QUICK FOX");
    const SendingGrading grading = grade(test, test::tokensOfCodes(c.keyed));
    EXPECT_EQ(grading.copy, c.copy);
    ASSERT_EQ(grading.corrections.size(), c.abandoned.size());
    for (std::size_t at = 0; at < c.abandoned.size(); ++at) {
        EXPECT_EQ(grading.corrections[at].abandoned, c.abandoned[at]);
        EXPECT_EQ(grading.corrections[at].again, c.again[at]);
    }
    EXPECT_EQ(grading.errors.size(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Corrections,
    testing::Values(
        CorrectionCase{"AfterAWordGap",
                       "- .... . / --.- ..- .. -.- -.-. / ........ / --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"QUIKC"},
                       {"QUICK"},
                       0},
        CorrectionCase{"InterruptingAWord",
                       "- .... . / --.- ..- .. -.- ........ --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"QUIK"},
                       {"QUICK"},
                       0},
        CorrectionCase{"TheSignRightAfterTheWordSentAgainAtOnce",
                       "- .... . / --.- ..- .. -.- -.-. ........ --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"QUIKC"},
                       {"QUICK"},
                       0},
        CorrectionCase{"TheFirstWord",
                       "- .... .. ........ - .... . / --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"THI"},
                       {"THE"},
                       0},
        CorrectionCase{"ALongerSign",
                       "- .... . / --.- ..- .. -.- ........... --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"QUIK"},
                       {"QUICK"},
                       0},
        CorrectionCase{"TwoSignsInARowTakeBackOneWord",
                       "- .... . / --.- ..- .. -.- ........ / ........ / --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"QUIK"},
                       {"QUICK"},
                       0},
        CorrectionCase{"TwoCorrections",
                       "- .... .. ........ - .... . / --.- ..- -.- ........ --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {"THI", "QUK"},
                       {"THE", "QUICK"},
                       0},
        // Seven dits are no error sign: they are a character no code has,
        // graded as what it is.
        CorrectionCase{"SevenDitsAreNoSign",
                       "- .... . / --.- ..- .. -.- ....... --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUIKQUICK FOX",
                       {},
                       {},
                       5},
        CorrectionCase{"TheWordSentAgainWrongIsCounted",
                       "- .... . / --.- ..- .. -.- ........ --.- ..- .. -.-. -.-- / ..-. --- -..-",
                       "THE QUICY FOX",
                       {"QUIK"},
                       {"QUICY"},
                       1},
        CorrectionCase{"ASignAtTheEndTakesBackTheLastWord",
                       "- .... . / --.- ..- .. -.-. -.- / ..-. --- -..- --- ........",
                       "THE QUICK",
                       {"FOXO"},
                       {""},
                       3},
        CorrectionCase{"ASignFirstTakesBackNothing",
                       "........ / - .... . / --.- ..- .. -.-. -.- / ..-. --- -..-",
                       "THE QUICK FOX",
                       {""},
                       {"THE"},
                       0}),
    [](const auto& param) { return std::string(param.param.name); });

// The word sent again stands where the word taken back stood: the
// correction is told at its slot.
TEST(SendingGrading, ACorrectionIsToldAtTheSlotOfTheWordSentAgain) {
    const SentText test = sentTextOf("THE QUICK FOX");
    const SendingGrading grading =
        grade(test, test::tokensOfCodes("- .... . / --.- ..- .. -.- ........ --.- ..- .. -.-. -.- / ..-. --- -..-"));
    ASSERT_EQ(grading.corrections.size(), 1U);
    EXPECT_EQ(grading.corrections[0].slot, 3);
}

struct SpeedCase {
    const char* name;
    FistTiming fist;
    double characterWpm;
};

void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

// The gaps of a Farnsworth sending at S wpm with characters at C, in units:
// 3 and 7 steps of (600 C - 372 S) / (228 S).
FistTiming farnsworth(double overall, double character) {
    FistTiming fist;
    const double step = (600 * character - 372 * overall) / (228 * overall);
    fist.characterGap = 3 * step;
    fist.wordGap = 7 * step;
    fist.firstUnitSeconds = fist.lastUnitSeconds = 1.2 / character;
    return fist;
}

FistTiming atSpeed(double wpm) {
    FistTiming fist;
    fist.firstUnitSeconds = fist.lastUnitSeconds = 1.2 / wpm;
    return fist;
}

// A stopwatch on the keying of `tokens` with a steady `fist`: the standard
// units of its codes over the seconds its lengths take.
double stopwatchOf(const std::vector<test::KeyedToken>& tokens, const FistTiming& fist) {
    double units = 0, keyed = 0;
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        if (at > 0) {
            units += tokens[at].wordBefore ? 7 : 3;
            keyed += tokens[at].wordBefore ? fist.wordGap : fist.characterGap;
        }
        for (std::size_t e = 0; e < tokens[at].code.size(); ++e) {
            const bool dah = tokens[at].code[e] == '-';
            units += (dah ? 3 : 1) + (e > 0 ? 1 : 0);
            keyed += (dah ? fist.dah : fist.dit) + (e > 0 ? fist.elementGap : 0);
        }
    }
    return 1.2 * units / (keyed * fist.firstUnitSeconds);
}

class SpeedSentOf : public testing::TestWithParam<SpeedCase> {};

// The overall speed is the stopwatch's, whatever the spacing or the fist;
// the character speed is the unit's.
TEST_P(SpeedSentOf, AKeyedCopy) {
    const SpeedCase& c = GetParam();
    const SentText test = sentTextOf(ExamText);
    const SendingGrading grading = grade(test, tokensOf(ExamText), c.fist);
    EXPECT_NEAR(grading.speed.wpm, stopwatchOf(tokensOf(ExamText), c.fist), 0.01);
    EXPECT_NEAR(grading.speed.characterWpm, c.characterWpm, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedSentOf,
                         testing::Values(SpeedCase{"Standard12", atSpeed(12), 12},
                                         SpeedCase{"Standard25", atSpeed(25), 25},
                                         SpeedCase{"Farnsworth13At18", farnsworth(13, 18), 18},
                                         SpeedCase{"Farnsworth5At15", farnsworth(5, 15), 15},
                                         // Long dahs take longer: the characters are slower than
                                         // the unit alone says, and so is the stopwatch.
                                         SpeedCase{"HeavyDahs",
                                                   [] {
                                                       FistTiming fist = atSpeed(20);
                                                       fist.dah = 4;
                                                       return fist;
                                                   }(),
                                                   20},
                                         SpeedCase{"LongGaps",
                                                   [] {
                                                       FistTiming fist = atSpeed(20);
                                                       fist.characterGap = 4.5;
                                                       fist.wordGap = 10;
                                                       return fist;
                                                   }(),
                                                   20}),
                         [](const auto& param) { return std::string(param.param.name); });

// A steady sending at standard timing is timed at its speed exactly, and the
// 12 wpm one is more than 2 % under 13: the rule's speed is the stopwatch's.
TEST(SendingGrading, AStandardSendingIsTimedAtItsSpeed) {
    const SentText test = sentTextOf(ExamText);
    for (double wpm : {5.0, 12.0, 13.0, 30.0})
        EXPECT_NEAR(grade(test, tokensOf(ExamText), atSpeed(wpm)).speed.wpm, wpm, 1e-6) << wpm;
}

TEST(SendingGrading, DriftIsTheSpeedAtTheStartAndAtTheEnd) {
    const SentText test = sentTextOf(ExamText);
    FistTiming fist;
    fist.firstUnitSeconds = 1.2 / 18;
    fist.lastUnitSeconds = 1.2 / 12;
    const SendingGrading slowing = grade(test, tokensOf(ExamText), fist);
    ASSERT_TRUE(slowing.fist.hasDrift);
    EXPECT_NEAR(slowing.fist.startWpm, 18, 1.0);
    EXPECT_NEAR(slowing.fist.endWpm, 12, 1.0);
    EXPECT_GT(slowing.speed.characterWpm, 12);
    EXPECT_LT(slowing.speed.characterWpm, 18);

    const SendingGrading steady = grade(test, tokensOf(ExamText), atSpeed(15));
    EXPECT_NEAR(steady.fist.startWpm, 15, 0.01);
    EXPECT_NEAR(steady.fist.endWpm, 15, 0.01);

    // Two characters are too few for a line through their speeds.
    const SendingGrading shortOne = grade(sentTextOf("AB"), tokensOf("AB"), fist);
    EXPECT_FALSE(shortOne.fist.hasDrift);
}

TEST(SendingGrading, TheFistsLengthsAreTheCandidatesOwn) {
    const SentText test = sentTextOf(ExamText);
    FistTiming fist;
    fist.dit = 1.2;
    fist.dah = 4.2;
    fist.elementGap = 0.8;
    fist.characterGap = 4.5;
    fist.wordGap = 10;
    const SendingGrading grading = grade(test, tokensOf(ExamText), fist);
    EXPECT_NEAR(grading.fist.dahRatio(), 3.5, 1e-9);
    EXPECT_NEAR(grading.fist.weightPercent(), 60, 1e-9);
    EXPECT_NEAR(grading.fist.elementGaps.mean, 0.8, 1e-9);
    EXPECT_NEAR(grading.fist.characterGaps.mean, 4.5, 1e-9);
    EXPECT_NEAR(grading.fist.wordGaps.mean, 10, 1e-9);
    EXPECT_NEAR(grading.fist.dits.deviation, 0, 1e-6);
    EXPECT_TRUE(grading.errors.empty());
    EXPECT_TRUE(grading.fist.mostMistimed.empty());
}

// The error sign's own dits and gaps, keyed fast as a sender rattles it off,
// are left out of the fist's figures, and so are the gaps around it; the
// dits of the letters and their gaps are the candidate's fist. Elements too
// ambiguous to call count as the kind they are nearer: leaving the short
// dahs out would tell the dahs longer than they were keyed.
TEST(SendingGrading, TheFistLeavesTheErrorSignOutAndCountsTheAmbiguousElements) {
    const SentText test = sentTextOf("THE FOX");
    KeyedCopy keyed = keyedCopyOfCodes("- .... . / ..-. -- ........ ..-. --- -..-");
    for (KeyedCharacter& character : keyed.characters) {
        if (!isErrorSign(character)) continue;
        for (KeyedElement& element : character.elements) element.units = 0.4;
        for (double& gap : character.elementGaps) gap = 0.4;
    }
    const auto grading = gradeSending(test, keyed);
    ASSERT_TRUE(grading.has_value());
    ASSERT_EQ(grading->corrections.size(), 1U);
    EXPECT_NEAR(grading->fist.dits.mean, 1, 1e-9);
    EXPECT_EQ(grading->fist.dits.count, 4 + 1 + 3 + 3 + 2);  // H E F F X, the error sign's eight out
    EXPECT_NEAR(grading->fist.elementGaps.mean, 1, 1e-9);
    EXPECT_NEAR(grading->fist.dahRatio(), 3, 1e-9);

    // Dahs of 3.5 and of 2.5 units; the short ones too ambiguous to call.
    KeyedCopy uneven = keyedCopyOfCodes("-- --");
    uneven.characters[0].elements = {{KeyedKind::Dah, 3.5}, {KeyedKind::Unclear, 2.5}};
    uneven.characters[1].elements = {{KeyedKind::Dah, 3.5}, {KeyedKind::Unclear, 2.5}};
    const auto both = gradeSending(sentTextOf("MM"), uneven);
    ASSERT_TRUE(both.has_value());
    EXPECT_NEAR(both->fist.dahs.mean, 3, 1e-9);
    EXPECT_EQ(both->fist.dahs.count, 4);
}

struct AmbiguousCase {
    const char* name;
    const char* test;
    const char* keyed;
    SentErrorKind kind;
    std::vector<ElementFault> faults;
};

void PrintTo(const AmbiguousCase& c, std::ostream* os) { *os << c.name; }

class AmbiguousElements : public testing::TestWithParam<AmbiguousCase> {};

// An element too ambiguous to call moves the alignment: taken as whichever
// call fits, it makes a split or a run together of what a clear element of
// the other kind would make a fault of, and the fault told is the one left.
// Each ambiguous row has its clear neighbour above it.
TEST_P(AmbiguousElements, ChangeTheErrorsKindsTold) {
    const AmbiguousCase& c = GetParam();
    const auto grading = gradeSending(sentTextOf(c.test), keyedCopyOfCodes(c.keyed));
    ASSERT_TRUE(grading.has_value());
    ASSERT_EQ(grading->errors.size(), 1U) << c.keyed;
    EXPECT_EQ(grading->errors[0].kind, c.kind);
    EXPECT_EQ(grading->errors[0].faults, c.faults);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AmbiguousElements,
    testing::Values(
        AmbiguousCase{"RSplitMissingADit", "R", "- .", SentErrorKind::Split, {ElementFault::MissingDit}},
        // One error, as either call gives, not an extra character and a
        // wrong one.
        AmbiguousCase{"RSplitWithAnAmbiguousElement", "R", "? .", SentErrorKind::Split, {ElementFault::MissingDit}},
        AmbiguousCase{"KSplitMissingADit", "K", "- -", SentErrorKind::Split, {ElementFault::MissingDit}},
        AmbiguousCase{"KSplitWithAnAmbiguousElement", "K", "? -", SentErrorKind::Split, {ElementFault::MissingDah}},
        AmbiguousCase{"AIRunTogetherADitForADah", "AI", "....", SentErrorKind::RunTogether, {ElementFault::DitForDah}},
        AmbiguousCase{"AIRunTogetherWithAnAmbiguousElement", "AI", ".?..", SentErrorKind::RunTogether, {}},
        AmbiguousCase{"ETRunTogetherAnExtraDit", "ET", "..-", SentErrorKind::RunTogether, {ElementFault::ExtraDit}},
        AmbiguousCase{"ETRunTogetherAnExtraAmbiguousElement",
                      "ET",
                      ".?-",
                      SentErrorKind::RunTogether,
                      {ElementFault::ExtraElement}}),
    [](const auto& param) { return std::string(param.param.name); });

// A dah ratio or a weight needs both of its lengths: a text of dits alone
// has neither dah ratio nor, with one-element characters, a weight.
TEST(SendingGrading, LengthsThatWereNotKeyedHaveNoRatio) {
    const SendingGrading grading = grade(sentTextOf("E E E"), tokensOf("E E E"));
    EXPECT_EQ(grading.fist.dahRatio(), 0);
    EXPECT_EQ(grading.fist.weightPercent(), 0);
    EXPECT_EQ(grading.fist.characterGaps.count, 0);
    EXPECT_EQ(grading.fist.wordGaps.count, 2);
}

// B is sent with its dah far too long each time, Q once of twice.
TEST(SendingGrading, TheCharactersMostOftenMistimed) {
    const SentText test = sentTextOf("BOB QUIET QUEST BIB");
    std::vector<KeyedToken> tokens = tokensOf("BOB QUIET QUEST BIB");
    KeyedCopy keyed = keyedCopyOf(tokens);
    for (KeyedCharacter& character : keyed.characters) {
        if (character.text == "B") character.elements[0].units = 5;
    }
    keyed.characters[3].elementGaps[1] = 2.5;  // the first Q
    const auto grading = gradeSending(test, keyed);
    ASSERT_TRUE(grading.has_value());
    ASSERT_EQ(grading->fist.mostMistimed.size(), 2U);
    EXPECT_EQ(grading->fist.mostMistimed[0].character, "B");
    EXPECT_EQ(grading->fist.mostMistimed[0].mistimed, 4);
    EXPECT_EQ(grading->fist.mostMistimed[0].sent, 4);
    EXPECT_EQ(grading->fist.mostMistimed[1].character, "Q");
    EXPECT_EQ(grading->fist.mostMistimed[1].mistimed, 1);
    EXPECT_EQ(grading->fist.mostMistimed[1].sent, 2);
    EXPECT_TRUE(grading->errors.empty());
}

// An element between a dit and a dah is named, not guessed; where the rest
// of its character is right it is no error. Its length counts with the kind
// it is nearer: these two of 2 units with the nine dahs of 3.
TEST(SendingGrading, AnElementTooAmbiguousToCallIsNamed) {
    const SentText test = sentTextOf("KEY PAD");
    const SendingGrading grading = grade(test, test::tokensOfCodes("-?- . -.-- / .--. .- -?."));
    EXPECT_TRUE(grading.errors.empty());
    ASSERT_EQ(grading.fist.ambiguous.size(), 2U);
    EXPECT_EQ(grading.fist.ambiguous[0].test, "K");
    EXPECT_EQ(grading.fist.ambiguous[0].element, 2U);
    EXPECT_EQ(grading.fist.ambiguous[0].elements, 3U);
    EXPECT_EQ(grading.fist.ambiguous[0].slot, 0);
    EXPECT_EQ(grading.fist.ambiguous[1].test, "D");
    EXPECT_EQ(grading.fist.ambiguous[1].slot, 5);
    EXPECT_NEAR(grading.fist.ambiguous[1].units, 2, 1e-9);
    EXPECT_NEAR(grading.fist.dits.mean, 1, 1e-9);
    EXPECT_NEAR(grading.fist.dahs.mean, (9 * 3 + 2 * 2) / 11.0, 1e-9);
    EXPECT_EQ(grading.fist.dahs.count, 11);

    // One too many is a fault of its own.
    const SendingGrading extra = grade(test, test::tokensOfCodes("-.- . -.--? / .--. .- -.."));
    ASSERT_EQ(extra.errors.size(), 1U);
    EXPECT_EQ(extra.errors[0].faults, std::vector<ElementFault>{ElementFault::ExtraElement});
    ASSERT_EQ(extra.fist.ambiguous.size(), 1U);
    EXPECT_EQ(extra.fist.ambiguous[0].element, 5U);
}

TEST(SendingGrading, EmptyTestOrCopy) {
    const SendingGrading nothing = grade(sentTextOf(""), {});
    EXPECT_TRUE(nothing.errors.empty());
    EXPECT_EQ(nothing.speed.characterWpm, 0);

    const SendingGrading unsent = grade(sentTextOf("AB C"), {});
    ASSERT_EQ(unsent.errors.size(), 3U);
    for (const SentError& error : unsent.errors) EXPECT_EQ(error.kind, SentErrorKind::Missed);

    // Everything keyed is graded: unlike a candidate's page, a sending has
    // no name line or sign-off around it that is not part of the test.
    const SendingGrading unasked = grade(sentTextOf(""), tokensOf("AB"));
    ASSERT_EQ(unasked.errors.size(), 2U);
    EXPECT_EQ(unasked.errors[1].kind, SentErrorKind::Extra);
    EXPECT_EQ(unasked.errors[1].slot, 0);
    const SendingGrading around = grade(sentTextOf("CQ DE K1XYZ"), tokensOf("CQ DE K1XYZ SK"));
    ASSERT_EQ(around.errors.size(), 2U);
    EXPECT_EQ(around.errors[0].kind, SentErrorKind::Extra);
    EXPECT_EQ(around.errors[0].slot, 10);
}

// The test's warm-up is not graded: the candidate may send it or not, and
// its faults are none.
TEST(SendingGrading, TheWarmUpIsNotGraded) {
    const SentText test = sentTextOf("VVV VVV CQ DE K1XYZ");
    for (const char* keyed : {"VVV VVV CQ DE K1XYZ", "CQ DE K1XYZ", "VVV CQ DE K1XYZ", "VVV VVV VVV CQ DE K1XYZ"}) {
        const SendingGrading grading = grade(test, tokensOf(keyed));
        EXPECT_TRUE(grading.errors.empty()) << keyed << ": " << grading.errors.front().test;
    }
    const SendingGrading faulty = grade(test, tokensOf("VVV VVV CQ DE K1XYS"));
    ASSERT_EQ(faulty.errors.size(), 1U);
    EXPECT_EQ(faulty.errors[0].slot, 15);
    EXPECT_EQ(faulty.errors[0].test, "Z");
}

TEST(SendingGrading, AnAlignmentTooLargeIsRefused) {
    const std::string letters(3000, 'E');
    const SentText test = sentTextOf(letters);
    EXPECT_FALSE(gradeSending(test, keyedCopyOf(tokensOf(letters))).has_value());
    const std::string fewer(2000, 'E');
    EXPECT_TRUE(gradeSending(sentTextOf(fewer), keyedCopyOf(tokensOf(fewer))).has_value());
}

}  // namespace
}  // namespace plor::grade
