// The two stations of a QSO and everything their operators tell, drawn
// once so that the text never contradicts itself: one place with the
// weather of its climate in the exam's month, prices in the money of the
// station's country, an age that fits the years licensed, the family and
// the trade, and a clock that only goes forward.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "compose/call_sign.hpp"
#include "compose/random.hpp"

namespace plor::compose {

/// The year the QSOs are held in: a year first licensed is before it.
inline constexpr int ThisYear = 2026;

/// How an operator writes the common words: each has its habits, kept
/// through the QSO.
struct Style {
    std::string here = "HR";
    std::string also = "ES";
    std::string forWord = "FER";
    std::string your = "UR";
    std::string thanks = "TNX";
};

/// The phrase with the common words (HR, ES, FER, UR, TNX) as the operator
/// writes them.
[[nodiscard]] std::string inStyle(std::string_view phrase, const Style& style);

struct Operator {
    Station station;
    int index = 0;     // 0 sends the first over, 1 is the station it calls
    std::string role;  // as the quiz names it: its call as signed
    std::string name;
    std::string rst;  // the report this station gives the other
    std::string rig;
    std::string power;
    std::string antenna;
    std::string height;
    TemperatureRange month;  // the temperatures of its place in the exam's month
    WeatherPlace place;      // what its weather's words depend on
    int celsius = 0;         // today's, in that range
    std::string temperature;
    std::string weather;
    int forecastCelsius = 0;  // a day of the same month, a few degrees from today
    std::string forecastWeather;
    std::string purchase;
    std::string price;
    int age = 0;
    int yearsLicensed = 0;
    std::string relative;  // one its age allows
    Style style;
    // Minutes of the UTC day of the last time the station told (a sked, its
    // QRT), so that each time it tells is later; none once it told its QRT.
    int clock = 0;
    bool toldQrt = false;
};

/// A station of the QSO held in `month` (1 to 12) at `now` (minutes of the
/// UTC day); `portable` gives its call a `/`.
[[nodiscard]] Operator drawOperator(Random& random, bool portable, int index, int month, int now);

/// A time of the UTC day as a QSO writes it: 0715Z.
[[nodiscard]] std::string writtenTime(int minutes);

/// A time later than every time `op` told and than now, and not past the
/// end of the day, which it then keeps as its last; nothing once the day
/// is nearly over or the station told its QRT.
[[nodiscard]] std::optional<int> laterTime(Random& random, Operator& op);

/// A report as it is given by ear: readability mostly 5 or 4, strength
/// mostly 5 to 9, and the tone 9 in nineteen reports of twenty, else 8.
[[nodiscard]] std::string drawRst(Random& random);

/// The price of `item` (one of Purchases) in the money of `station`, in
/// the item's range: "$120", "85 EUR", "45000 YEN".
[[nodiscard]] std::string drawPrice(Random& random, const Station& station, std::string_view item);

}  // namespace plor::compose
