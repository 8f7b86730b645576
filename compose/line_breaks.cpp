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

bool isUnit(std::string_view word) {
    static constexpr std::array<std::string_view, 14> Units = {
        "W", "M", "FT", "C", "F", "KM", "MI", "EUR", "GBP", "YEN", "YRS", "EL", "MIN", "HRS"};
    return std::find(Units.begin(), Units.end(), word) != Units.end();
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
    // Units that may not be split: a word that ends no line, a number and
    // its unit, joined.
    std::vector<std::string> units;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const bool joins = at > 0 && !units.empty() &&
                           (endsNoLine(list[at - 1]) || (isNumber(list[at - 1]) && isUnit(list[at])));
        if (joins) units.back() += " " + std::string(list[at]);
        else units.emplace_back(list[at]);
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
