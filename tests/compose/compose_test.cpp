// The composed text: its length and its characters as the report counts
// them, its lines, the same bytes from the same seed, no minute of solid
// copy shared between two seeds, and the lengths too short to compose.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "compose/call_sign.hpp"
#include "compose/sheet.hpp"
#include "operator_rules.hpp"
#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

struct Length {
    int speed;
    int minutes;
};

void PrintTo(const Length& length, std::ostream* os) { *os << length.minutes << " min at " << length.speed << " wpm"; }

class ComposedLengths : public testing::TestWithParam<Length> {};

// Seeds of every kind, the extremes among them; the lengths are the
// shortest at several speeds, some usual ones, and the longest. A
// recording at the speed lasts the minutes asked within 3 %, by Morse
// timing's own rules (operator_rules.hpp), and the minutes the exam tells
// are those; every required character is keyed as itself.
TEST_P(ComposedLengths, HoldEveryRequiredCharacterInTheirMinutes) {
    const Length length = GetParam();
    for (std::uint64_t seed :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1234567}, UINT64_MAX}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ComposedExam exam = composed(seed, length.speed, length.minutes);
        const SentText sent = sentOf(exam.text);
        EXPECT_EQ(sent.slots(), exam.slots);
        const double seconds = sendingSeconds(sent, length.speed, std::max(length.speed, 15));
        EXPECT_NEAR(seconds / 60, length.minutes, 0.03 * length.minutes);
        EXPECT_NEAR(std::stod(std::string(exam.heardMinutes.view())), seconds / 60, 0.006);
        EXPECT_EQ(unsentRequired(sent), "");
    }
}

TEST_P(ComposedLengths, AreLinesOfPlainAsciiWords) {
    const Length length = GetParam();
    const std::string text = composed(99, length.speed, length.minutes).text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), LineWidth) << line;
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
        EXPECT_EQ(line.find("  "), std::string::npos) << line;
        // Nothing that is not sent but the spaces between words and the
        // brackets of the prosigns, which are sent as one character.
        std::size_t unsent = 0;
        for (char c : line) {
            if (c != ' ' && classify(static_cast<unsigned char>(c)) == CharClass::NotCounted) ++unsent;
            EXPECT_FALSE(c >= 'a' && c <= 'z') << line;
        }
        EXPECT_EQ(unsent, 2 * sentOf(line).prosigns()) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ComposedLengths,
                         testing::Values(Length{5, 5}, Length{6, 5}, Length{8, 4}, Length{13, 3}, Length{14, 2},
                                         Length{27, 2}, Length{28, 1}, Length{20, 2}, Length{40, 1}, Length{13, 10},
                                         Length{5, 60}, Length{40, 60}));

TEST(ComposedExam, IsTheSameForTheSameSettings) {
    for (Length length : {Length{5, 5}, Length{20, 30}}) {
        const ComposedExam first = composed(31337, length.speed, length.minutes);
        const ComposedExam again = composed(31337, length.speed, length.minutes);
        EXPECT_EQ(first.text, again.text);
        EXPECT_EQ(written(writeKey, first), written(writeKey, again));
    }
}

// The golden text, key and sheet: any change to the generator, its words or its
// chance shows here, and must be meant.
TEST(ComposedExam, OfSeedSevenIsTheGoldenOne) {
    const ComposedExam exam = composed(7);
    const auto golden = [](const char* name) {
        std::ifstream in(std::string(PLOR_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(written(writeExamText, exam), golden("compose-7.txt"));
    EXPECT_EQ(written(writeKey, exam), golden("compose-7.quiz"));
    const auto sheet = [](const ComposedExam& e, OutputStream& out) { writeTextSheet(e, e.heardMinutes.view(), out); };
    EXPECT_EQ(written(sheet, exam), golden("compose-7.sheet"));
}

// A retest must be a text the candidate has not heard: no run of 25 slots,
// a minute of solid copy at 5 wpm, is in the texts of two seeds. Every
// window of every text is kept with its seed; a window met again under
// another seed is a shared run.
void expectNoSharedMinute(std::uint64_t seeds, int speed, int minutes) {
    std::unordered_map<std::string, std::uint64_t> seen;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        const std::string slots = slotsOf(sentOf(composed(seed, speed, minutes).text));
        for (std::size_t at = 0; at + RowLength <= slots.size(); ++at) {
            auto [where, fresh] = seen.emplace(slots.substr(at, RowLength), seed);
            if (!fresh && where->second != seed) {
                ADD_FAILURE() << "seeds " << where->second << " and " << seed << " share " << where->first;
                return;
            }
        }
    }
}

// What is promised: seeds 0 to 499 at the default length (124750 pairs),
// 0 to 99 for 5 minutes at 13 wpm, 0 to 29 for 20 minutes at 20 wpm. The
// longer the texts, the more windows they have and the likelier two of
// them meet: the README gives the rates measured over more seeds.
TEST(ComposedTexts, OfTwoSeedsShareNoMinuteAtTheDefaultLength) { expectNoSharedMinute(500, 5, 5); }

TEST(ComposedTexts, OfTwoSeedsShareNoMinuteInLongerTests) {
    expectNoSharedMinute(100, 13, 5);
    expectNoSharedMinute(30, 20, 20);
}

struct TooShort {
    int speed;
    int least;  // minutes
};

class TooShortLengths : public testing::TestWithParam<TooShort> {};

// The shortest first over is heard for 5 minutes at 5 wpm, 5 at 6, 4 at 7
// or 8, 3 from 9 to 13 (Farnsworth spacing stretches its gaps), 2 from 14
// to 27, 1 from 28 up.
TEST_P(TooShortLengths, AreRefusedBelowTheLeast) {
    const TooShort c = GetParam();
    EXPECT_EQ(minMinutes(c.speed), c.least);
    EXPECT_FALSE(composeExam({1, c.speed, c.least - 1}).has_value());
    EXPECT_TRUE(composeExam({1, c.speed, c.least}).has_value());
}

INSTANTIATE_TEST_SUITE_P(Speeds, TooShortLengths,
                         testing::Values(TooShort{5, 5}, TooShort{6, 5}, TooShort{8, 4}, TooShort{9, 3},
                                         TooShort{13, 3}, TooShort{14, 2}, TooShort{27, 2}, TooShort{28, 1},
                                         TooShort{40, 1}));

// At every speed the least minutes compose, seed after seed: a bound set
// too low would leave the composer drawing until it gives up.
TEST(TooShortLengths, TheLeastComposesAtEverySpeed) {
    for (int speed = MinSpeed; speed <= MaxSpeed; ++speed)
        for (std::uint64_t seed = 0; seed < 12; ++seed)
            EXPECT_TRUE(composeExam({seed, speed, minMinutes(speed)}).has_value())
                << "seed " << seed << " at " << speed << " wpm";
}

// The prefixes of the countries: one letter, or two, before the digit.
const std::set<std::string> Prefixes = [] {
    std::set<std::string> prefixes = {"K",  "N",  "W",  "VE", "VA", "G",  "M",  "GM", "MM", "GW",
                                      "MW", "GI", "MI", "DL", "DK", "DJ", "DF", "DH", "DG", "DB",
                                      "DO", "JA", "JH", "JR", "JE", "JF", "JG", "VK", "ZL"};
    for (char second = 'A'; second <= 'Z'; ++second)
        for (const char* first : {"K", "N", "W"}) prefixes.insert(std::string(first) + second);
    for (char second = 'A'; second <= 'L'; ++second) prefixes.insert(std::string("A") + second);
    return prefixes;
}();

// A call: a prefix, one digit, one to three letters, and perhaps a
// portable mark (/P, /M, /QRP, or a US call area's digit).
bool isCall(const std::string& call, bool portable) {
    const std::size_t slash = call.find('/');
    if ((slash != std::string::npos) != portable) return false;
    if (portable) {
        const std::string mark = call.substr(slash);
        const bool area = mark.size() == 2 && mark[1] >= '0' && mark[1] <= '9';
        if (!area && mark != "/P" && mark != "/M" && mark != "/QRP") return false;
    }
    const std::string home = call.substr(0, slash);
    const std::size_t digit = home.find_first_of("0123456789");
    if (digit == std::string::npos || home.find_first_of("0123456789", digit + 1) != std::string::npos) return false;
    const std::string suffix = home.substr(digit + 1);
    const bool letters = !suffix.empty() && suffix.size() <= 3 &&
                         std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return letters && Prefixes.count(home.substr(0, digit)) == 1;
}

// The calls follow the prefixes of their countries, and one of the two
// stations signs portable.
TEST(ComposedCalls, FollowTheRulesOfTheirPrefixes) {
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        const ComposedExam exam = composed(seed);
        ASSERT_GE(exam.quiz.size(), 2u);
        const std::string& first = exam.quiz[0].answer;
        const std::string& second = exam.quiz[1].answer;
        const bool firstPortable = first.find('/') != std::string::npos;
        EXPECT_TRUE(isCall(first, firstPortable)) << first;
        EXPECT_TRUE(isCall(second, !firstPortable)) << first << " " << second;
    }
    Random random(5);
    for (int drawn = 0; drawn < 1000; ++drawn) {
        const std::string heard = drawCall(random);
        EXPECT_TRUE(isCall(heard, false)) << heard;
    }
    EXPECT_FALSE(isCall("KK7", false));
    EXPECT_FALSE(isCall("QX7AB", false));
    EXPECT_FALSE(isCall("K7ABCD", false));
    EXPECT_FALSE(isCall("K7AB/X", true));
}

}  // namespace
}  // namespace plor::compose
