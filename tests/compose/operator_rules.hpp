// The rules an operator and an exam board read a composed exam by, as
// counts over many texts: each probe reads the text as sent (its sent
// characters, its overs' words, its printed lines) with rules of its own,
// not the composer's tables, so that a fault of the composer's tables is
// one the probe can see. scan_test.cpp holds the counts to their goals.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/composed.hpp"
#include "support/edit_distance.hpp"
#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"

namespace plor::compose::test {

inline std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

inline std::string bare(std::string word) {
    while (!word.empty() && (word.back() == '.' || word.back() == ',' || word.back() == '?')) word.pop_back();
    return word;
}

inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
inline bool isLetterChar(char c) { return c >= 'A' && c <= 'Z'; }

/// A call sign: letters and digits with a digit after the first letter, and
/// a letter after its last digit, up to an optional portable mark.
inline bool isCall(const std::string& word) {
    const std::string home = word.substr(0, word.find('/'));
    if (home.size() < 3 || home.size() > 7 || !isLetterChar(home[0])) return false;
    const std::size_t digit = home.find_first_of("0123456789");
    if (digit == std::string::npos || digit == 0 || digit > 2) return false;
    const std::size_t last = home.find_last_of("0123456789");
    if (last + 1 >= home.size()) return false;
    return std::all_of(home.begin(), home.end(), [](char c) { return isDigitChar(c) || isLetterChar(c); }) &&
           std::all_of(home.begin() + static_cast<long>(last) + 1, home.end(), isLetterChar) &&
           std::all_of(home.begin(), home.begin() + static_cast<long>(digit), isLetterChar) &&
           std::all_of(home.begin() + static_cast<long>(digit), home.begin() + static_cast<long>(last) + 1,
                       isDigitChar);
}

/// The required characters that the sending never keys as themselves: a
/// letter keyed only inside a prosign is not sent as that letter.
inline std::string unsentRequired(const SentText& sent) {
    std::set<char> alone;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const bool joinedBefore = sent.gapBefore(at) == Gap::Joined;
        const bool joinedAfter = at + 1 < sent.size() && sent.gapBefore(at + 1) == Gap::Joined;
        if (!joinedBefore && !joinedAfter) alone.insert(sent.characters()[at]);
    }
    std::string missing;
    for (char c : RequiredSet)
        if (alone.count(c) == 0) missing += c;
    return missing;
}

/// The seconds a sending of `sent` lasts at `wpm` overall with characters
/// at `characterWpm`, by the rules of Morse timing: each character's
/// elements at the character speed, the gaps between characters and words
/// stretched by Farnsworth's rule, a prosign's letters one character.
inline double sendingSeconds(const SentText& sent, int wpm, int characterWpm) {
    const double unit = unitSeconds(characterWpm);
    const double step = farnsworthSpacingSeconds(characterWpm, wpm) / WordSpacingUnits;
    double seconds = 0;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        seconds += morseCode(static_cast<unsigned char>(sent.characters()[at])).units * unit;
        if (at == 0) continue;
        switch (sent.gapBefore(at)) {
            case Gap::Joined: seconds += ElementGapUnits * unit; break;
            case Gap::Character: seconds += CharacterGapUnits * step; break;
            case Gap::Word: seconds += WordGapUnits * step; break;
            case Gap::None: break;
        }
    }
    return seconds;
}

/// The overs' sentences: the words between full stops and <BT>.
inline std::vector<std::vector<std::string>> sentencesOf(const std::string& over) {
    std::vector<std::vector<std::string>> sentences(1);
    for (const std::string& word : wordsOf(over)) {
        if (word == "<BT>") {
            sentences.emplace_back();
            continue;
        }
        sentences.back().push_back(bare(word));
        if (word.back() == '.' && word.find('@') == std::string::npos && word.find('.') == word.size() - 1)
            sentences.emplace_back();
    }
    sentences.erase(
        std::remove_if(sentences.begin(), sentences.end(), [](const std::vector<std::string>& s) { return s.empty(); }),
        sentences.end());
    return sentences;
}

/// The watts a sentence of power gives: the number before W.
inline int wattsIn(const std::vector<std::string>& sentence) {
    for (std::size_t at = 1; at < sentence.size(); ++at)
        if (sentence[at] == "W" && isDigitChar(sentence[at - 1][0])) return std::stoi(sentence[at - 1]);
    return -1;
}

}  // namespace plor::compose::test

namespace plor::compose::test {

/// The figures of the rules an operator reads a text by, summed over texts.
struct OperatorFigures {
    int texts = 0;
    int offMinutes = 0;        // heard more than 3 % from the minutes asked
    double worstOff = 0;       // the largest share off, either way
    double sumOff = 0;         // and their sum, for the mean
    int unsentCharacters = 0;  // texts with a required character keyed only in a prosign
    int nSuffix2x3 = 0;        // N, a letter, a digit, three letters
    int pacificPrefix = 0;     // AH AL KH KL KP NH NL NP WH WL WP on the mainland
    int qrpOverFive = 0;       // /QRP at more than 5 W
    int mobileBeam = 0;        // /M with a Yagi, a beam, a tower or a height
    int foundationOver25 = 0;  // a UK M3, M6 or M7 at more than 25 W
    int prices = 0;
    int pricesOffScale = 0;        // a price out of its item's range
    int usBritishWords = 0;        // BRIGHT, DULL or GREY at a US station
    int ukKilometres = 0;          // a UK QTH offset in KM
    int desertThunder = 0;         // thunder in the desert outside its monsoon, or in a northern winter
    int highDesertWarmWinter = 0;  // above 15 C in Flagstaff, Santa Fe, Taos or Prescott in Dec to Feb
    int seaQth = 0;                // an offset that leaves the coast of a seaside town
    int loneAskedAndClosed = 0;    // a single over with a question that ends with <SK>
    int lones = 0;
    int outsideCalls = 0;  // calls neither station signs
    int oversWithTwoOutside = 0;
    int repeatedOpenings = 0;  // overs with two sentences opening with the same two words
    int nearCalls = 0;         // texts with two calls one letter apart
    int reports = 0;
    int readabilityFourOrFive = 0;
    int modelCodes = 0;    // rigs written as letters, a dash, digits
    int splitUnits = 0;    // a number at a line's end and its unit on the next
    int splitDe = 0;       // DE at a line's end
    int splitOffsets = 0;  // N KM NW OF TOWN over two lines
};

inline void PrintTo(const OperatorFigures& f, std::ostream* os) {
    *os << f.texts << " texts: off minutes " << f.offMinutes << " (worst " << f.worstOff * 100 << " %, mean "
        << f.sumOff * 100 / std::max(f.texts, 1) << " %), unsent " << f.unsentCharacters << ", N 2x3 " << f.nSuffix2x3
        << ", Pacific " << f.pacificPrefix << ", QRP>5W " << f.qrpOverFive << ", /M beam " << f.mobileBeam
        << ", M3/M6/M7>25W " << f.foundationOver25 << ", prices off " << f.pricesOffScale << "/" << f.prices
        << ", US BRIGHT/DULL/GREY " << f.usBritishWords << ", UK KM " << f.ukKilometres << ", desert thunder "
        << f.desertThunder << ", warm high desert winter " << f.highDesertWarmWinter << ", QTH at sea " << f.seaQth
        << ", lone asked and closed " << f.loneAskedAndClosed << "/" << f.lones << ", outside calls " << f.outsideCalls
        << " (overs with 2+ " << f.oversWithTwoOutside << "), repeated openings " << f.repeatedOpenings
        << ", near calls " << f.nearCalls << ", R4-R5 " << f.readabilityFourOrFive << "/" << f.reports
        << ", model codes " << f.modelCodes << ", split units " << f.splitUnits << ", split DE " << f.splitDe
        << ", split offsets " << f.splitOffsets;
}

}  // namespace plor::compose::test

namespace plor::compose::test {

/// Directions from a seaside or border town that leave its land or its
/// country: a few of each coast the stations live on, from the map.
inline bool offsetLeavesLand(const std::string& town, const std::string& direction) {
    static const std::map<std::string, std::set<std::string>> Coasts = {
        {"WELLINGTON", {"S", "SE", "SW"}}, {"BOSTON", {"E", "NE", "SE"}},   {"HALIFAX", {"S", "SE", "E"}},
        {"PERTH", {"W", "SW", "NW"}},      {"BRISBANE", {"E", "NE"}},       {"ADELAIDE", {"W", "SW"}},
        {"DOVER", {"SE", "E", "S"}},       {"PENZANCE", {"S", "SW", "W"}},  {"WHITBY", {"N", "NE", "E"}},
        {"CROMER", {"N", "NE", "NW"}},     {"ABERDEEN", {"E", "SE", "NE"}}, {"WICK", {"E", "NE", "N"}},
        {"TORQUAY", {"E", "SE"}},          {"BROOME", {"W", "SW", "NW"}},   {"CAIRNS", {"E", "NE"}},
        {"EUREKA", {"W", "NW", "SW"}},     {"ASTORIA", {"W", "NW", "N"}},   {"PENSACOLA", {"S", "SE", "SW"}},
        {"NAPLES", {"W", "SW", "NW"}},     {"EL PASO", {"S", "SW"}},        {"VICTORIA", {"S", "SE", "SW", "E"}},
        {"AUCKLAND", {"NE", "E"}},         {"KIEL", {"N", "NE"}},           {"EMDEN", {"N", "NW", "W"}},
        {"HOBART", {"S", "SE", "E"}},      {"LARNE", {"E", "NE"}},          {"SYDNEY", {"E", "SE", "NE"}},
    };
    const auto found = Coasts.find(town);
    return found != Coasts.end() && found->second.count(direction) > 0;
}

/// The price ranges of the items, in dollars: what a key, a rig or an
/// amplifier costs, new or used.
inline bool priceFits(const std::string& item, long dollars) {
    static const std::map<std::string, std::pair<long, long>> Ranges = {
        {"KEY", {15, 700}},    {"KEYER", {15, 700}},       {"PADDLES", {15, 700}},  {"BUG", {40, 700}},
        {"AMP", {250, 7000}},  {"AMPLIFIER", {250, 7000}}, {"RIG", {80, 8000}},     {"ANT", {15, 2500}},
        {"TUNER", {30, 1500}}, {"MAST", {30, 3000}},       {"ROTATOR", {80, 2500}}, {"TOWER", {300, 9000}},
    };
    const auto found = Ranges.find(item);
    if (dollars < 0) return found != Ranges.end();  // asked only whether the item is known
    return found == Ranges.end() || (dollars >= found->second.first && dollars <= found->second.second);
}

inline bool isPricedItem(const std::string& word) { return priceFits(word, -1); }

/// The sum in dollars of a price written in `money` (a rough rate: enough
/// to see a yen price on the dollar scale).
inline long inDollars(long sum, const std::string& money) {
    if (money == "YEN") return sum / 150;
    if (money == "GBP") return sum * 13 / 10;
    if (money == "EUR") return sum * 11 / 10;
    return sum;
}

inline bool isUsCall(const std::string& call) {
    const char first = call[0];
    return first == 'K' || first == 'N' || first == 'W' || (first == 'A' && call[1] >= 'A' && call[1] <= 'L');
}

inline bool isUkFoundation(const std::string& call) {
    const std::size_t digit = call.find_first_of("0123456789");
    if (call[0] != 'M' || digit == std::string::npos || digit > 2) return false;
    return call[digit] == '3' || call[digit] == '6' || call[digit] == '7';
}

/// Adds the figures of `exam`, composed for `speed` and `minutes`.
inline void scanAsOperator(const ComposedExam& exam, int speed, int minutes, OperatorFigures& f) {
    ++f.texts;
    const SentText sent = sentOf(exam.text);
    const double seconds = sendingSeconds(sent, speed, std::max(speed, 15));
    const double off = seconds / (60.0 * minutes) - 1;
    if (off > 0.03 || off < -0.03) ++f.offMinutes;
    f.worstOff = std::max(f.worstOff, off < 0 ? -off : off);
    f.sumOff += off < 0 ? -off : off;
    if (!unsentRequired(sent).empty()) ++f.unsentCharacters;
    if (exam.overs.size() < 2) return;
    // The two stations: the calls around the first DE.
    const std::vector<std::string> head = wordsOf(exam.overs[1]);
    const std::string called = head.size() > 2 ? head[0] : "";
    const std::string calling = head.size() > 2 ? head[2] : "";
    const auto home = [](const std::string& call) { return call.substr(0, call.find('/')); };
    std::set<std::string> calls;
    for (std::size_t at = 1; at < exam.overs.size(); ++at) {
        const std::string& over = exam.overs[at];
        const std::string sender = at % 2 == 1 ? calling : called;
        const bool lone = exam.overs.size() == 2;
        int outside = 0;
        std::set<std::pair<std::string, std::string>> openings;
        bool repeated = false;
        for (const std::vector<std::string>& s : sentencesOf(over)) {
            for (const std::string& word : s) {
                if (!isCall(word)) continue;
                const std::string h = home(word);
                calls.insert(h);
                const std::size_t digit = h.find_first_of("0123456789");
                if (h[0] == 'N' && digit == 2 && h.size() - digit - 1 == 3) ++f.nSuffix2x3;
                static const std::set<std::string> Pacific = {"AH", "AL", "KH", "KL", "KP", "NH",
                                                              "NL", "NP", "WH", "WL", "WP"};
                if (digit == 2 && Pacific.count(h.substr(0, 2)) > 0) ++f.pacificPrefix;
                if (h != home(called) && h != home(calling)) ++outside;
            }
            if (s.size() >= 2 && s[0] != home(called) && s[0] != called && !openings.insert({s[0], s[1]}).second)
                repeated = true;
            const bool power = std::find(s.begin(), s.end(), "@") != s.end() && wattsIn(s) >= 0;
            if (power && sender.size() > 4 && sender.substr(sender.size() - 4) == "/QRP" && wattsIn(s) > 5)
                ++f.qrpOverFive;
            if (power && isUkFoundation(sender) && wattsIn(s) > 25) ++f.foundationOver25;
            if (!s.empty() && s[0] == "ANT" && sender.size() > 2 && sender.substr(sender.size() - 2) == "/M") {
                bool high = false;
                for (std::size_t w = 0; w < s.size(); ++w)
                    // A height: N FT, or N M but a band (FER 40 M).
                    if (s[w] == "YAGI" || s[w] == "BEAM" || s[w] == "TOWER" || s[w] == "QUAD" || s[w] == "FT" ||
                        (s[w] == "M" && w > 1 && isDigitChar(s[w - 1][0]) && s[w - 2] != "FER" && s[w - 2] != "FOR"))
                        high = true;
                if (high) ++f.mobileBeam;
            }
            // The price of an item: the item named and a sum in its money.
            for (std::size_t w = 0; w < s.size(); ++w) {
                long sum = -1;
                std::string money;
                if (s[w].size() > 1 && s[w][0] == '$' && isDigitChar(s[w][1]))
                    sum = std::stol(s[w].substr(1)), money = "$";
                else if (isDigitChar(s[w][0]) && w + 1 < s.size() &&
                         (s[w + 1] == "EUR" || s[w + 1] == "GBP" || s[w + 1] == "YEN"))
                    sum = std::stol(s[w]), money = s[w + 1];
                if (sum < 0 || s.size() < 3 || s[0] == "QSL" ||
                    (w + 2 < s.size() && s[w + 1] == "FER" && s[w + 2] == "QSL"))
                    continue;
                std::string item;
                for (const std::string& word : s)
                    if (isPricedItem(word)) item = word;
                if (item.empty()) continue;
                ++f.prices;
                if (!priceFits(item, inDollars(sum, money))) ++f.pricesOffScale;
            }
            if (!s.empty() && s[0] == "WX" && isUsCall(home(sender)))
                for (const std::string& word : s)
                    if (word == "BRIGHT" || word == "DULL" || word == "GREY") ++f.usBritishWords;
            // An offset: QTH N KM DIR OF TOWN.
            for (std::size_t w = 0; w + 4 < s.size(); ++w) {
                if (!isDigitChar(s[w][0]) || (s[w + 1] != "KM" && s[w + 1] != "MI") || s[w + 3] != "OF") continue;
                std::string town = s[w + 4];
                if (w + 5 < s.size() && (town == "EL" || town == "ST")) town += " " + s[w + 5];
                if (s[w + 1] == "KM" && (sender[0] == 'G' || sender[0] == 'M')) ++f.ukKilometres;
                if (offsetLeavesLand(town, s[w + 2])) ++f.seaQth;
            }
            // A report: three digits after RST, UR, SIG or IS.
            for (std::size_t w = 1; w < s.size(); ++w) {
                const std::string& before = s[w - 1];
                if (s[w].size() != 3 || !std::all_of(s[w].begin(), s[w].end(), isDigitChar)) continue;
                if (before != "RST" && before != "UR" && before != "SIG" && before != "SIGS" && before != "IS" &&
                    before != "YOUR")
                    continue;
                ++f.reports;
                if (s[w][0] >= '4') ++f.readabilityFourOrFive;
                break;
            }
            for (const std::string& word : s) {
                const std::size_t dash = word.find('-');
                if (dash == 2 && word.size() > 3 && isLetterChar(word[0]) && isLetterChar(word[1]) &&
                    std::all_of(word.begin() + 3, word.end(), isDigitChar))
                    ++f.modelCodes;
            }
        }
        f.outsideCalls += outside;
        if (outside > 1) ++f.oversWithTwoOutside;
        if (repeated) ++f.repeatedOpenings;
        if (lone) {
            ++f.lones;
            const bool closed = over.size() >= 4 && over.compare(over.size() - 4, 4, "<SK>") == 0;
            if (closed && over.find('?') != std::string::npos) ++f.loneAskedAndClosed;
        }
    }
    for (const std::string& a : calls) {
        bool near = false;
        for (const std::string& b : calls)
            if (a < b && plor::test::editDistance(a, b) <= 1) near = true;
        if (near) {
            ++f.nearCalls;
            break;
        }
    }
    // Weather of the place and the season, by the QTH of each station.
    for (const Fact& fact : exam.facts) {
        if (fact.kind != "qth") continue;
        const std::string town = fact.answer.substr(0, fact.answer.find(','));
        std::string weather, temperature;
        for (const Fact& other : exam.facts)
            if (other.station == fact.station && other.kind == "weather")
                weather = other.answer;
            else if (other.station == fact.station && other.kind == "temperature")
                temperature = other.answer;
        const int month = exam.settings.month;
        static const std::set<std::string> Desert = {"YUMA",     "TUCSON",   "KINGMAN", "FLAGSTAFF",
                                                     "PRESCOTT", "SANTA FE", "TAOS",    "EL PASO"};
        static const std::set<std::string> HighDesert = {"FLAGSTAFF", "PRESCOTT", "SANTA FE", "TAOS"};
        const bool southern = fact.answer.find("NSW") != std::string::npos;  // the rule below is northern
        if (weather == "THUNDER" && !southern &&
            ((Desert.count(town) > 0 && (month < 7 || month > 9)) || month <= 2 || month == 12))
            ++f.desertThunder;
        if (HighDesert.count(town) > 0 && (month <= 2 || month == 12) && !temperature.empty()) {
            int degrees = std::stoi(temperature);
            if (temperature.back() == 'F') degrees = (degrees - 32) * 5 / 9;
            if (degrees > 15) ++f.highDesertWarmWinter;
        }
    }
    // The printed lines.
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(exam.text);
    for (std::string line; std::getline(text, line);) lines.push_back(wordsOf(line));
    static const std::set<std::string> Units = {"W",   "M",   "FT",  "C",   "F",  "KM", "MI",
                                                "EUR", "GBP", "YEN", "YRS", "EL", "MIN"};
    for (std::size_t at = 1; at < lines.size(); ++at) {
        if (lines[at - 1].empty() || lines[at].empty()) continue;
        const std::string& end = lines[at - 1].back();
        const std::string next = bare(lines[at].front());
        if (isDigitChar(end.back()) && std::all_of(end.begin() + (end[0] == '-'), end.end(), isDigitChar) &&
            Units.count(next) > 0)
            ++f.splitUnits;
        if (end == "DE") ++f.splitDe;
        // A line that ends inside N KM DIR OF TOWN.
        const std::vector<std::string>& l = lines[at - 1];
        const std::size_t n = l.size();
        for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
            const std::size_t from = n - back;
            std::vector<std::string> run(l.begin() + static_cast<long>(from), l.end());
            for (const std::string& word : lines[at]) run.push_back(bare(word));
            if (run.size() >= 5 && isDigitChar(run[0][0]) && (run[1] == "KM" || run[1] == "MI") && run[3] == "OF" &&
                !(from > 0 && isDigitChar(l[from - 1][0])))
                ++f.splitOffsets;
        }
    }
}

}  // namespace plor::compose::test
