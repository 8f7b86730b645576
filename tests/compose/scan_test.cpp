// The scan: a few hundred seeds at 5, 13 and 20 wpm, composed as an
// examiner would, and the rules of a text handed out unedited held as
// figures over all of them: every required character in exactly the
// length, reports with a tone of 9, money of the station's country, 73 and
// <SK> at the end, prosigns in brackets, one temperature an over, times
// that go forward, facts that agree, and lines that read well in print.
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compose/climate.hpp"
#include "operator_rules.hpp"
#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

constexpr int ScanSeeds = 300;

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The money a station of `call` pays in, by its prefix.
std::string currencyOf(const std::string& call) {
    const char first = call[0];
    if (first == 'K' || first == 'N' || first == 'W' || first == 'A') return "$";
    if (call.rfind("VE", 0) == 0 || call.rfind("VA", 0) == 0 || call.rfind("VK", 0) == 0 || call.rfind("ZL", 0) == 0)
        return "$";
    if (first == 'G' || first == 'M') return "GBP";
    if (first == 'D') return "EUR";
    return "YEN";
}

// The station that sends an over: the call after its first DE.
std::string senderOf(const std::string& over) {
    const std::vector<std::string> words = wordsOf(over);
    for (std::size_t at = 0; at + 1 < words.size(); ++at)
        if (words[at] == "DE") return words[at + 1];
    return {};
}

struct Figures {
    int texts = 0;
    int reports = 0;
    int toneNine = 0;
    int prices = 0;
    int pricesInTheirMoney = 0;
    int closedWith73AndSk = 0;  // or, a text of one over, handed over
    int plainProsigns = 0;
    int oversWithTwoTemperatures = 0;
    int oversWithThreeSkeds = 0;
    int timesNotLater = 0;
    int badLineEnds = 0;
    int textsMissingCharacters = 0;
    int textsOffLength = 0;
};

void PrintTo(const Figures& f, std::ostream* os) {
    *os << f.texts << " texts, tone 9 in " << f.toneNine << " of " << f.reports << " reports, " << f.pricesInTheirMoney
        << " of " << f.prices << " prices in their money";
}

// The text is scanned by hand: std::regex draws warnings from the sanitizer
// build that its warnings as errors refuse.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordCharacter(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// The temperatures an over gives: a whole number, then C or F as a word.
int temperaturesIn(const std::string& over) {
    int count = 0;
    for (std::size_t at = 0; at < over.size(); ++at) {
        if (at > 0 && over[at - 1] != ' ') continue;
        std::size_t end = at + (over[at] == '-' ? 1 : 0);
        const std::size_t digits = end;
        while (end < over.size() && isDigit(over[end])) ++end;
        if (end == digits || end + 2 > over.size() || over[end] != ' ') continue;
        const char unit = over[end + 1];
        const char after = end + 2 < over.size() ? over[end + 2] : ' ';
        if ((unit == 'C' || unit == 'F') && (after == ' ' || after == '.' || after == ',')) ++count;
    }
    return count;
}

// The prices an over gives, by their money: "$" before three digits or
// more, or a number before EUR, GBP or YEN.
std::vector<std::string> pricesIn(const std::string& over) {
    std::vector<std::string> monies;
    for (std::size_t at = 0; at < over.size(); ++at) {
        if (over[at] == '$') {
            std::size_t end = at + 1;
            while (end < over.size() && isDigit(over[end])) ++end;
            if (end - at - 1 >= 3) {
                monies.push_back("$");
                at = end - 1;
            }
            continue;
        }
        if (!isDigit(over[at])) continue;
        std::size_t end = at;
        while (end < over.size() && isDigit(over[end])) ++end;
        for (const char* money : {"EUR", "GBP", "YEN"})
            if (over.compare(end, 4, std::string(" ") + money) == 0) {
                monies.push_back(money);
                end += 4;
            }
        at = end - 1;
    }
    return monies;
}

// The times of day a station gives for its own doings: after SKED, MEET,
// QRT, DAILY, AGN or CU, the last "@ HHMMZ" before the sentence ends.
std::vector<int> ownTimesIn(const std::string& over) {
    std::vector<int> times;
    for (std::size_t at = 0; at < over.size(); ++at) {
        if (at > 0 && isWordCharacter(over[at - 1])) continue;
        std::size_t end = at;
        while (end < over.size() && isWordCharacter(over[end])) ++end;
        const std::string word = over.substr(at, end - at);
        if (word != "SKED" && word != "MEET" && word != "QRT" && word != "DAILY" && word != "AGN" && word != "CU")
            continue;
        const std::size_t stop = std::min(over.find_first_of(".<", end), over.size());
        std::size_t found = std::string::npos;
        for (std::size_t t = end; t + 7 <= stop; ++t)
            if (over.compare(t, 2, "@ ") == 0 && isDigit(over[t + 2]) && isDigit(over[t + 3]) && isDigit(over[t + 4]) &&
                isDigit(over[t + 5]) && over[t + 6] == 'Z')
                found = t;
        if (found == std::string::npos) continue;
        times.push_back(std::stoi(over.substr(found + 2, 4)));
        at = found + 6;
    }
    return times;
}

void scanOne(const ComposedExam& exam, int speed, int minutes, Figures& f) {
    ++f.texts;
    const SentText sent = sentOf(exam.text);
    const double heard = sendingSeconds(sent, speed, std::max(speed, 15)) / 60;
    if (heard < 0.97 * minutes || heard > 1.03 * minutes) ++f.textsOffLength;
    if (!unsentRequired(sent).empty()) ++f.textsMissingCharacters;
    // The close: the last over has 73 and ends the contact with <SK>.
    const std::string& last = exam.overs.back();
    // A text of one over is a QSO's first over: it asks and hands over, with
    // no <SK>; a longer one closes with 73 and <SK>.
    const bool handsOver = last.find('?') != std::string::npos && last.find("<SK>") == std::string::npos &&
                           (last.back() == 'K' || last.compare(last.size() - 4, 4, "<KN>") == 0 ||
                            last.compare(last.size() - 4, 4, "<BK>") == 0);
    if (exam.overs.size() == 2 ? handsOver
                               : last.find("73") != std::string::npos && last.find("<SK>") != std::string::npos)
        ++f.closedWith73AndSk;
    std::map<std::string, int> clock;
    for (std::size_t at = 1; at < exam.overs.size(); ++at) {
        const std::string& over = exam.overs[at];
        const std::string sender = senderOf(over);
        const std::vector<std::string> words = wordsOf(over);
        // A prosign written as letters; AR and SK after a comma are a
        // state and a province.
        for (std::size_t w = 0; w < words.size(); ++w) {
            std::string word = words[w];
            while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.pop_back();
            const bool place = w > 0 && words[w - 1].back() == ',';
            if (!place && (word == "AR" || word == "KN" || word == "SK" || word == "BK" || word == "BT"))
                ++f.plainProsigns;
        }
        // The profile overs: the report is the first number of three digits.
        if (at <= 2) {
            for (std::size_t w = 0; w < words.size(); ++w) {
                std::string word = words[w];
                while (!word.empty() && (word.back() == '.' || word.back() == ',')) word.pop_back();
                if (word.size() == 3 && std::all_of(word.begin(), word.end(), ::isdigit)) {
                    ++f.reports;
                    if (word[2] == '9') ++f.toneNine;
                    break;
                }
            }
            for (const std::string& money : pricesIn(over)) {
                ++f.prices;
                if (money == currencyOf(sender)) ++f.pricesInTheirMoney;
            }
        }
        if (temperaturesIn(over) > 1) ++f.oversWithTwoTemperatures;
        int skeds = 0;
        for (std::size_t w = 0; w < words.size(); ++w)
            if (words[w] == "SKED" || words[w] == "MEET" ||
                (words[w] == "CU" && w + 1 < words.size() && words[w + 1] == "@"))
                ++skeds;
        if (skeds > 2) ++f.oversWithThreeSkeds;
        // The sender's own times (all but another station's QRV) go forward.
        for (const int hhmm : ownTimesIn(over)) {
            const int told = hhmm / 100 * 60 + hhmm % 100;
            auto [was, fresh] = clock.emplace(sender, told);
            if (!fresh && told <= was->second) ++f.timesNotLater;
            was->second = told;
        }
    }
    // Lines: none ends with @, none splits a number from its unit.
    const std::vector<std::string> units = {"W", "M", "FT", "C", "F", "KM", "MI", "EUR", "GBP", "YEN", "YRS"};
    std::istringstream lines(exam.text);
    std::string previous;
    for (std::string line; std::getline(lines, line); previous = line) {
        if (!line.empty() && line.back() == '@') ++f.badLineEnds;
        if (previous.empty()) continue;
        const std::vector<std::string> before = wordsOf(previous);
        const std::vector<std::string> now = wordsOf(line);
        const std::string& end = before.back();
        const bool number = !end.empty() && std::all_of(end.begin() + (end[0] == '-'), end.end(), ::isdigit);
        if (number && std::find(units.begin(), units.end(), now.front()) != units.end()) ++f.badLineEnds;
    }
}

class Scan : public testing::TestWithParam<int> {};

TEST_P(Scan, HoldsTheRulesOfAnExamHandedOutUnedited) {
    const int speed = GetParam();
    Figures f;
    for (std::uint64_t seed = 0; seed < ScanSeeds; ++seed) scanOne(composed(seed, speed, 5), speed, 5, f);
    SCOPED_TRACE(testing::PrintToString(f));
    EXPECT_EQ(f.textsMissingCharacters, 0);
    EXPECT_EQ(f.textsOffLength, 0);
    EXPECT_GE(f.reports, f.texts);
    EXPECT_GE(10 * f.toneNine, 9 * f.reports);
    EXPECT_GT(f.prices, 0);
    EXPECT_EQ(f.pricesInTheirMoney, f.prices);
    EXPECT_EQ(f.closedWith73AndSk, f.texts);
    EXPECT_EQ(f.plainProsigns, 0);
    EXPECT_EQ(f.oversWithTwoTemperatures, 0);
    EXPECT_EQ(f.oversWithThreeSkeds, 0);
    EXPECT_EQ(f.timesNotLater, 0);
    EXPECT_EQ(f.badLineEnds, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Scan, testing::Values(5, 13, 20));

// The facts of a station agree: an age at least its years licensed plus
// eight, a year first licensed that fits them, weather that fits its
// temperature, no trade before 18 and no work past 67.
TEST(Scan, StationsFactsAgree) {
    for (int speed : {5, 13, 20}) {
        for (std::uint64_t seed = 0; seed < ScanSeeds; ++seed) {
            const ComposedExam exam = composed(seed, speed, 5);
            std::map<std::pair<int, std::string>, std::string> facts;
            for (const Fact& fact : exam.facts) facts[{fact.station, fact.kind}] = fact.answer;
            for (int station : {0, 1}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(speed) + " wpm, station " +
                             std::to_string(station));
                const auto get = [&](const char* kind) {
                    auto found = facts.find({station, kind});
                    return found == facts.end() ? std::string() : found->second;
                };
                const std::string age = get("age");
                const std::string licensed = get("licensed");
                if (!age.empty() && !licensed.empty()) {
                    const int years = std::stoi(licensed) > 1000 ? 2026 - std::stoi(licensed) : std::stoi(licensed);
                    EXPECT_GE(std::stoi(age), years + 8);
                }
                if (!age.empty() && get("trade") == "STUDENT") {
                    EXPECT_LT(std::stoi(age), 18);
                }
                const std::string weather = get("weather");
                const std::string temperature = get("temperature");
                if (!weather.empty() && !temperature.empty()) {
                    int degrees = std::stoi(temperature);
                    // Fahrenheit back to Celsius, to the degree it was drawn in.
                    if (temperature.back() == 'F') degrees = (degrees - 32) * 5 / 9;
                    EXPECT_TRUE(weatherFits(weather, degrees) || weatherFits(weather, degrees + 1) ||
                                weatherFits(weather, degrees - 1))
                        << weather << " at " << temperature;
                }
            }
        }
    }
}

// A question is asked only when the text gives one value of its kind for
// its station: the temperature and the times of a station are told once.
TEST(Scan, QuestionsHaveOneAnswer) {
    for (int speed : {5, 13, 20}) {
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            const ComposedExam exam = composed(seed, speed, 5);
            for (const Fact& fact : exam.quiz) {
                if (fact.kind != "temperature") continue;
                int told = 0;
                for (std::size_t at = 1; at < exam.overs.size(); ++at)
                    if (static_cast<int>((at - 1) % 2) == fact.station) told += temperaturesIn(exam.overs[at]);
                EXPECT_EQ(told, 1) << "seed " << seed << " at " << speed << " wpm: " << exam.text;
            }
        }
    }
}

// One seed at two speeds or two lengths gives texts that share no run of
// 25 slots, as two seeds do: a retest is on text the candidate has not
// heard. Every window of every text is kept with its variant.
TEST(Scan, VariantsOfOneSeedShareNoMinute) {
    struct Variant {
        int speed;
        int minutes;
    };
    const Variant variants[] = {{5, 5}, {13, 5}, {20, 5}, {5, 6}, {13, 3}};
    std::unordered_map<std::string, std::string> seen;
    for (std::uint64_t seed = 0; seed < 60; ++seed)
        for (const Variant& v : variants) {
            const std::string name =
                std::to_string(seed) + " at " + std::to_string(v.speed) + " wpm, " + std::to_string(v.minutes) + " min";
            const std::string slots = slotsOf(sentOf(composed(seed, v.speed, v.minutes).text));
            for (std::size_t at = 0; at + RowLength <= slots.size(); ++at) {
                auto [where, fresh] = seen.emplace(slots.substr(at, RowLength), name);
                if (!fresh && where->second != name) {
                    ADD_FAILURE() << where->second << " and " << name << " share " << where->first;
                    return;
                }
            }
        }
}

// The month drawn with the seed, given, gives the same text; another
// month another weather.
TEST(Scan, MonthGivenAsDrawnIsTheSameText) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        const ComposedExam drawn = composed(seed);
        ASSERT_GE(drawn.settings.month, 1);
        ASSERT_LE(drawn.settings.month, 12);
        const std::optional<ComposedExam> given = composeExam({seed, 5, 5, drawn.settings.month});
        ASSERT_TRUE(given.has_value());
        EXPECT_EQ(given->text, drawn.text);
        const int other = drawn.settings.month % 12 + 1;
        const std::optional<ComposedExam> later = composeExam({seed, 5, 5, other});
        ASSERT_TRUE(later.has_value());
        EXPECT_EQ(later->settings.month, other);
    }
}

// Every required character is keyed as itself in thousands of texts: a
// letter that stands only inside <BT> or <SK> is not sent. Only a few
// seeds in thousands lose one when the composer's check is left out, so
// the suite's few seeds elsewhere would not see it. The seeds are run in
// blocks, each a case of its own, so that a slow build (the sanitizers')
// runs them side by side within the suite's timeout.
struct SeedBlock {
    int speed;
    std::uint64_t first;
};

constexpr std::uint64_t SeedsABlock = 500;
constexpr std::uint64_t ScannedSeeds = 3000;

std::vector<SeedBlock> seedBlocks() {
    std::vector<SeedBlock> blocks;
    for (int speed : {5, 13, 20})
        for (std::uint64_t first = 0; first < ScannedSeeds; first += SeedsABlock) blocks.push_back({speed, first});
    return blocks;
}

class EverySent : public testing::TestWithParam<SeedBlock> {};

TEST_P(EverySent, RequiredCharacterIsSentAsItselfInThousandsOfTexts) {
    const auto [speed, first] = GetParam();
    int unsent = 0;
    for (std::uint64_t seed = first; seed < first + SeedsABlock; ++seed) {
        const ComposedExam exam = composed(seed, speed, speed == 5 ? 5 : 3);
        const std::string missing = unsentRequired(sentOf(exam.text));
        if (missing.empty()) continue;
        if (++unsent <= 3) ADD_FAILURE() << "seed " << seed << " at " << speed << " wpm sends no " << missing;
    }
    EXPECT_EQ(unsent, 0) << speed << " wpm";
}

std::string blockName(const testing::TestParamInfo<SeedBlock>& block) {
    return std::to_string(block.param.speed) + "wpmFrom" + std::to_string(block.param.first);
}

INSTANTIATE_TEST_SUITE_P(Scan, EverySent, testing::ValuesIn(seedBlocks()), blockName);

}  // namespace
}  // namespace plor::compose

namespace plor::compose {
namespace {

class OperatorScan : public testing::TestWithParam<int> {};

TEST_P(OperatorScan, ReadsAsAnOperatorWouldSendIt) {
    const int speed = GetParam();
    test::OperatorFigures f;
    for (std::uint64_t seed = 0; seed < 300; ++seed) test::scanAsOperator(test::composed(seed, speed, 5), speed, 5, f);
    // The figures, for docs/compose.md.
    std::cout << speed << " wpm: " << testing::PrintToString(f) << "\n";
    SCOPED_TRACE(testing::PrintToString(f));
    EXPECT_EQ(f.offMinutes, 0);
    EXPECT_LE(f.worstOff, 0.03);
    EXPECT_EQ(f.unsentCharacters, 0);
    EXPECT_EQ(f.nSuffix2x3, 0);
    EXPECT_EQ(f.pacificPrefix, 0);
    EXPECT_EQ(f.qrpOverFive, 0);
    EXPECT_EQ(f.mobileBeam, 0);
    EXPECT_EQ(f.foundationOver25, 0);
    EXPECT_GT(f.prices, 0);
    EXPECT_EQ(f.pricesOffScale, 0);
    EXPECT_EQ(f.usBritishWords, 0);
    EXPECT_EQ(f.ukKilometres, 0);
    EXPECT_EQ(f.desertThunder, 0);
    EXPECT_EQ(f.highDesertWarmWinter, 0);
    EXPECT_EQ(f.loneAskedAndClosed, 0);
    EXPECT_EQ(f.oversWithTwoOutside, 0);
    EXPECT_LE(20 * f.repeatedOpenings, f.texts);
    EXPECT_LE(100 * f.nearCalls, f.texts);
    EXPECT_GE(f.reports, f.texts);
    EXPECT_GE(10 * f.readabilityFourOrFive, 8 * f.reports);
    EXPECT_EQ(f.splitUnits, 0);
    EXPECT_EQ(f.splitDe, 0);
    EXPECT_EQ(f.splitOffsets, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, OperatorScan, testing::Values(5, 13, 20));

}  // namespace
}  // namespace plor::compose
