// The sending test's report: its lines whole for a copy with an error of
// each form and a correction, the figures' rounding, the verdict on the
// uncorrected errors, and the written grading it follows.
#include <gtest/gtest.h>

#include <string>

#include "grade/grading.hpp"
#include "grade/sending_report.hpp"
#include "support/keyed_fixture.hpp"
#include "support/captured_text.hpp"

namespace plor::grade {
namespace {

using test::keyedCopyOfCodes;
using test::sentTextOf;

std::string linesOf(const SendingGrading& sending) {
    test::CapturedText out;
    {
        OutputStream report(out.file());
        writeSendingLines(sending, report);
        EXPECT_TRUE(report.flush());
    }
    return out.text();
}

SendingGrading graded(std::string_view test, std::string_view codes, const test::FistTiming& fist = {}) {
    const auto grading = gradeSending(sentTextOf(test), keyedCopyOfCodes(codes, fist));
    EXPECT_TRUE(grading.has_value());
    return grading ? *grading : SendingGrading{};
}

// THE QUICK BROWN FOX JUMPS 73, keyed with HE run together, a correction,
// a dah for a dit in X, a word space left out, U split, P missed, and a
// character too many with an element that cannot be called (of 2 units,
// nearer a dah, so counted with the dahs and timed as one).
TEST(SendingReport, TellsEachErrorAndCorrectionInTheTestsOrder) {
    const std::string lines =
        linesOf(graded("THE QUICK BROWN FOX JUMPS 73",
                       "- ..... / --.- ..- .. -.- ........ --.- ..- .. -.-. -.- / -... .-. --- .-- -. / "
                       "..-. --- -.-- .--- .. - -- ... / --... ...-- -.?"));
    EXPECT_EQ(lines,
              "\n"
              "Sending errors:     6 uncorrected,     1 corrected.\n"
              "Slot     1: H E .... . sent as 5 .....: run together.\n"
              "Slot     3: corrected: QUIK taken back, QUICK sent again.\n"
              "Slot    15: X -..- sent as Y -.--: a dah for a dit.\n"
              "Slot    16: a missing word space before J.\n"
              "Slot    17: U ..- sent as I T .. -: split.\n"
              "Slot    19: P .--. missed.\n"
              "Slot    25: an extra -.?.\n"
              "Speed sent: 18.1 wpm, characters at 18.0 wpm.\n"
              "Timing: dah 2.98 dits, weight 50 %, gaps 1.0 / 3.0 / 7.0 units.\n"
              "Spread: dit 0.00, dah 0.15, gaps 0.00 / 0.00 / 0.00 units.\n"
              "Drift: 18.0 wpm at the start, 18.0 wpm at the end.\n"
              "Too ambiguous to call: element 3 of 3, 2.0 units, in an extra character at slot 25.\n");
}

// Figures are rounded to their places, and a length never keyed is `-`.
TEST(SendingReport, RoundsItsFiguresAndMarksWhatWasNotKeyed) {
    test::FistTiming fist;
    fist.dah = 3.4567;
    fist.dit = 1.1;
    fist.elementGap = 0.9;
    fist.characterGap = 3.26;
    fist.wordGap = 7.04;
    const std::string timed = linesOf(graded("MORSE CODE", "-- --- .-. ... . / -.-. --- -.. .", fist));
    EXPECT_NE(timed.find("Timing: dah 3.14 dits, weight 55 %, gaps 0.9 / 3.3 / 7.0 units.\n"), std::string::npos)
        << timed;

    const std::string dits = linesOf(graded("E", "."));
    EXPECT_NE(dits.find("Timing: dah - dits, weight - %, gaps - / - / - units.\n"), std::string::npos) << dits;
    EXPECT_NE(dits.find("Spread: dit 0.00, dah -, gaps - / - / - units.\n"), std::string::npos) << dits;
    EXPECT_EQ(dits.find("Drift:"), std::string::npos);
}

// A sending at 13 wpm with characters at 18, its gaps stretched as a
// recording stretches them, is told at those speeds: on a stopwatch, from
// the first key-down to the last key-up, three PARIS without the last word
// gap run at 13.3.
TEST(SendingReport, TellsAFarnsworthSendingAtItsTwoSpeeds) {
    test::FistTiming fist;
    const double step = (600.0 * 18 - 372.0 * 13) / (228.0 * 13);
    fist.characterGap = 3 * step;
    fist.wordGap = 7 * step;
    fist.firstUnitSeconds = fist.lastUnitSeconds = 1.2 / 18;
    const std::string lines = linesOf(graded("PARIS PARIS PARIS",
                                             ".--. .- .-. .. ... / .--. .- .-. .. ... / "
                                             ".--. .- .-. .. ...",
                                             fist));
    EXPECT_NE(lines.find("Speed sent: 13.3 wpm, characters at 18.0 wpm.\n"
                         "Timing: dah 3.00 dits, weight 50 %, gaps 1.0 / 6.0 / 14.1 units.\n"),
              std::string::npos)
        << lines;
}

TEST(SendingReport, NamesTheFirstAmbiguousElementsAndCountsTheRest) {
    std::string codes;
    for (int at = 0; at < 12; ++at) codes += at == 0 ? "?" : " / ?";
    const std::string lines = linesOf(graded("E E E E E E E E E E E E", codes));
    std::size_t named = 0;
    for (std::size_t at = lines.find("Too ambiguous to call: element"); at != std::string::npos;
         at = lines.find("Too ambiguous to call: element", at + 1))
        ++named;
    EXPECT_EQ(named, MaxAmbiguousNamed);
    EXPECT_NE(lines.find("Too ambiguous to call: 2 more elements.\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Sending errors:     0 uncorrected"), std::string::npos) << lines;
}

// Every B with its first dah half as long again as the candidate's dahs;
// one O of four with a dah too long.
TEST(SendingReport, MistimedCharactersAreNamedWithTheirCounts) {
    KeyedCopy keyed = test::keyedCopyOf(test::tokensOf("BOB TOTEM MOTTO BIB"));
    for (KeyedCharacter& character : keyed.characters)
        if (character.text == "B") character.elements[0].units = 4.5;
    keyed.characters[1].elements[1].units = 5;
    const auto sending = gradeSending(sentTextOf("BOB TOTEM MOTTO BIB"), keyed);
    ASSERT_TRUE(sending.has_value());
    const std::string lines = linesOf(*sending);
    EXPECT_NE(lines.find("Mistimed most often: B 4 of 4, O 1 of 4.\n"), std::string::npos) << lines;
}

std::string reportOf(std::string_view testText, std::string_view codes, const GradingRules& rules) {
    const SentText test = sentTextOf(testText);
    const auto sending = gradeSending(test, keyedCopyOfCodes(codes));
    EXPECT_TRUE(sending.has_value());
    const SentText copy = sentTextOf(sending->copy);
    const Grading written = gradeSentCopy(test, copy, *sending);
    test::CapturedText out;
    {
        OutputStream report(out.file());
        writeSendingReport(test, copy, written, *sending, rules, report);
        EXPECT_TRUE(report.flush());
    }
    return out.text();
}

// The corrected copy is graded as a written one, so a correction leaves no
// mark in the listing; the sending's lines stand under the listing, and a
// rule of errors counts the keying's uncorrected errors: a split is one
// error, where the written copy has two.
TEST(SendingReport, FollowsTheWrittenGradingAndCountsUncorrectedErrors) {
    constexpr const char* Codes =
        "- .... . / --.- ..- .. -.- ........ --.- ..- .. -.-. -.- / ..-. --- -..- / "
        ". - -... .-.. .";  // ABLE with A split
    GradingRules rules;
    rules.pass = {PassRule{PassRule::Kind::MaxErrors, 1}};
    const std::string report = reportOf("THE QUICK FOX ABLE", Codes, rules);
    const std::string listing = "    0 THEQUICKFOXABLE\n      THEQUICKFOXEBLE\n                 ^+  [T]\n";
    const std::size_t rows = report.find(listing);
    const std::size_t sent = report.find(
        "\nSending errors:     1 uncorrected,     1 corrected.\n"
        "Slot     3: corrected: QUIK taken back, QUICK sent again.\n"
        "Slot    11: A .- sent as E T . -: split.\n");
    // One count of errors, the rule's; the listing's two marks named as such.
    const std::size_t errors = report.find(
        "Errors:     1 uncorrected, as a rule counts them: a split or a "
        "run-together is one.\nMarked in the listing:     2 (    1 wrong,"
        "     0 missed,     1 extra)");
    EXPECT_EQ(report.find("Errors:     2"), std::string::npos) << report;
    ASSERT_NE(rows, std::string::npos) << report;
    ASSERT_NE(sent, std::string::npos) << report;
    ASSERT_NE(errors, std::string::npos) << report;
    EXPECT_LT(rows, sent);
    EXPECT_LT(sent, errors);
    const std::string verdict = "\n\nAt most 1 uncorrected error: passed.\n";
    ASSERT_GT(report.size(), verdict.size());
    EXPECT_EQ(report.substr(report.size() - verdict.size()), verdict);

    rules.pass = {PassRule{PassRule::Kind::MaxErrors, 0}};
    EXPECT_NE(reportOf("THE QUICK FOX ABLE", Codes, rules).find("At most 0 uncorrected errors: not passed.\n"),
              std::string::npos);

    // Under solid, the written grading's verdict, at the exam's speed.
    GradingRules solid;
    solid.speed = 13;
    const std::string bySolid = reportOf("THE QUICK FOX ABLE", Codes, solid);
    EXPECT_NE(bySolid.find("Solid copy at 13 wpm needs  65 slots: not passed.\n"), std::string::npos) << bySolid;
    EXPECT_EQ(bySolid.find("uncorrected errors:"), std::string::npos);
}

}  // namespace
}  // namespace plor::grade

namespace plor::grade {
namespace {

std::string errorLinesOf(std::string_view test, std::string_view codes) {
    const std::string lines = linesOf(graded(test, codes));
    const std::size_t start = lines.find('\n', 1) + 1;
    return lines.substr(start, lines.find("Speed sent:") - start);
}

// Each fault's own words, from a sending keyed with it: a missing dah told
// as a missing dit, or any two labels swapped, fails here.
TEST(SendingReport, NamesEachFaultByItsKind) {
    const struct {
        const char* codes;  // keyed for the test's K Y C
        const char* error;
    } rows[] = {
        {"-.-. -.-- -.-.", "Slot     0: K -.- sent as C -.-.: an extra dit.\n"},
        {"-.-- -.-- -.-.", "Slot     0: K -.- sent as Y -.--: an extra dah.\n"},
        {"-.- -.-- -.-", "Slot     2: C -.-. sent as K -.-: a missing dit.\n"},
        {"-.- -.- -.-.", "Slot     1: Y -.-- sent as K -.-: a missing dah.\n"},
        {"-.- -..- -.-.", "Slot     1: Y -.-- sent as X -..-: a dit for a dah.\n"},
        {"-.- -.-- -.--", "Slot     2: C -.-. sent as Y -.--: a dah for a dit.\n"},
        {"-.-? -.-- -.-.", "Slot     0: K -.- sent as -.-?: an extra element too ambiguous to call.\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(errorLinesOf("KYC", row.codes), row.error) << row.codes;
}

// A correction stands before the errors of the word sent again at its
// slot, after those of the slots before it.
TEST(SendingReport, TellsACorrectionInItsPlaceAmongTheErrorsOfItsSlot) {
    EXPECT_EQ(errorLinesOf("THE QUICK FOX", "- .... / --.- ..- -.- ........ --.. ..- .. -.-. -.- / ..-. --- -..-"),
              "Slot     2: E . missed.\n"
              "Slot     3: corrected: QUK taken back, ZUICK sent again.\n"
              "Slot     3: Q --.- sent as Z --..: a dit for a dah.\n");
}

}  // namespace
}  // namespace plor::grade
