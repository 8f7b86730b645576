// The QSO's text for the printed page: its lines and its slots.
#include <algorithm>
#include <array>
#include <vector>

#include "compose/qso.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {
namespace {

// Words that a line never ends with, and the units that stay with their
// numbers.
bool endsNoLine(std::string_view word) { return word == "@"; }

bool isNumber(std::string_view word) {
    if (!word.empty() && word[0] == '-') word.remove_prefix(1);
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A word without the marks that end its sentence or clause: `C.` is the
// unit C at a sentence's end.
std::string_view bare(std::string_view word) {
    while (!word.empty() && (word.back() == '.' || word.back() == ',' || word.back() == '?')) word.remove_suffix(1);
    return word;
}

bool isUnit(std::string_view word) {
    static constexpr std::array<std::string_view, 14> Units = {"W",   "M",   "FT",  "C",   "F",  "KM",  "MI",
                                                               "EUR", "GBP", "YEN", "YRS", "EL", "MIN", "HRS"};
    return std::find(Units.begin(), Units.end(), bare(word)) != Units.end();
}

bool isDirection(std::string_view word) {
    static constexpr std::array<std::string_view, 8> Directions = {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
    return std::find(Directions.begin(), Directions.end(), word) != Directions.end();
}

// True when `word` goes on the line of the words before it: a unit after
// its number, the call after DE, and the rest of an offset (N KM NW OF
// TOWN) after its distance.
bool joinsBefore(const std::vector<std::string_view>& list, std::size_t at) {
    const std::string_view before = list[at - 1];
    const std::string_view word = list[at];
    if (endsNoLine(before) || before == "DE") return true;
    if (isNumber(before) && isUnit(word)) return true;
    const bool distance = at >= 2 && isNumber(list[at - 2]) && (before == "KM" || before == "MI");
    if (distance && isDirection(word)) return true;
    const bool direction = at >= 3 && isNumber(list[at - 3]) && isDirection(before);
    if (direction && word == "OF" && (list[at - 2] == "KM" || list[at - 2] == "MI")) return true;
    return at >= 4 && before == "OF" && isDirection(list[at - 2]) && (list[at - 3] == "KM" || list[at - 3] == "MI");
}

}  // namespace

SlotCount slotsOf(std::string_view text) {
    SlotCount slots = 0;
    for (char c : text) slots += sentWidth(static_cast<unsigned char>(c));
    return slots;
}

std::string breakLines(std::string_view words) {
    // The words, with the space after each that may break a line.
    std::vector<std::string_view> list;
    for (std::size_t at = 0; at < words.size();) {
        std::size_t space = words.find(' ', at);
        if (space == std::string_view::npos) space = words.size();
        if (space > at) list.push_back(words.substr(at, space - at));
        at = space + 1;
    }
    // Units that may not be split, joined.
    std::vector<std::string> units;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const bool joins = at > 0 && !units.empty() && joinsBefore(list, at);
        if (joins)
            units.back() += " " + std::string(list[at]);
        else
            units.emplace_back(list[at]);
    }
    std::string text;
    std::size_t column = 0;
    for (const std::string& unit : units) {
        if (column > 0 && column + 1 + unit.size() > LineWidth) {
            text += '\n';
            column = 0;
        }
        if (column > 0) text += ' ', ++column;
        text += unit;
        column += unit.size();
    }
    text += '\n';
    return text;
}

}  // namespace plor::compose
