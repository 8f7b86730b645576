// The QSO the composer writes: a few VVV, then the overs of two stations,
// the first answering the second's call. The first over gives the first
// station's report, name, QTH, rig and power, antenna, weather and
// temperature, a price and a time, so that even the shortest text holds
// every character the exam requires, each where a real QSO has it; the
// overs that follow give the second station's, then news, stories and
// skeds, until the last over closes the QSO with 73 and <SK>.
//
// Each fact the text gives is kept with a question about it, for the quiz.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/random.hpp"
#include "text/alphabet.hpp"

namespace plor::compose {

/// A fact the text gives: a question about it and its answer as written,
/// with its kind and its station (0 sends the first over, 1 is called),
/// which the quiz needs to ask only what has one answer.
struct Fact {
    std::string question;
    std::string answer;
    std::string kind;
    int station = 0;
    std::size_t over = 0;  // the over that tells it, 1 the first: the quiz asks of the whole text
};

struct Qso {
    std::string text;                // lines of at most LineWidth columns, each with its line end
    SlotCount slots = 0;             // as the report counts them
    std::vector<Fact> facts;         // in the order the text gives them, each with one answer in it
    std::vector<std::string> overs;  // the preamble, then each over's words, as sent
};

inline constexpr std::size_t LineWidth = 72;

/// The slots of `text` as the report counts them.
[[nodiscard]] SlotCount slotsOf(std::string_view text);

/// `words` as lines of at most LineWidth columns for the printed page,
/// each ending in a line feed: broken at spaces, but never after `@` or
/// DE, between a number and its unit (5 W, 40 FT, 12 C., 85 EUR) nor
/// inside an offset (17 KM NW OF BATH).
[[nodiscard]] std::string breakLines(std::string_view words);

/// A QSO of `least` to `most` slots held in `month` (1 to 12), drawn from
/// `random`, or nothing when the stations and words drawn cannot make one
/// of that length; the caller then draws again.
[[nodiscard]] std::optional<Qso> drawQso(Random& random, SlotCount least, SlotCount most, int month);

}  // namespace plor::compose
