// The weather a station can tell: each place lies in a climate of its own,
// a table of the mean lows and highs of its coldest and warmest months, and
// the exam's month gives the range of temperatures a day there may have.
// The words of the weather are drawn only among those that fit the
// temperature (no snow at 30 C, no hail below freezing), and a forecast is
// for a day of the same month, a few degrees from today.
//
// Everything is in whole degrees Celsius; a station that reports in
// Fahrenheit converts at the end, so both scales tell the same day.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "compose/random.hpp"

namespace plor::compose {

/// The climates of the places in call_sign.cpp.
enum class Climate : unsigned char {
    NewEngland,
    MidAtlantic,
    SouthEast,
    Florida,
    SouthCentral,
    California,
    PacificNorthWest,
    Mountain,
    Desert,
    HighDesert,
    GreatLakes,
    NorthernPlains,
    Plains,
    CanadaAtlantic,
    CanadaCentral,
    Prairies,
    BritishColumbia,
    Britain,
    Scotland,
    Germany,
    JapanNorth,
    JapanTohoku,
    JapanCentral,
    JapanSouth,
    NewSouthWales,
    Victoria,
    Queensland,
    SouthAustralia,
    WesternAustralia,
    Tasmania,
    NewZealandNorth,
    NewZealandCentral,
    NewZealandSouth,
};

/// The temperatures a day of `month` (1 to 12) may have in `climate`.
struct TemperatureRange {
    int least;  // degrees Celsius
    int most;
};

[[nodiscard]] TemperatureRange monthRange(Climate climate, int month);

/// A temperature of `range`, drawn.
[[nodiscard]] int drawTemperature(Random& random, TemperatureRange range);

/// What the words of a station's weather depend on besides the degrees:
/// the English it speaks, and whether thunder comes in its season.
struct WeatherPlace {
    bool american = false;  // no BRIGHT, DULL or GREY
    bool thunder = true;
};

/// The place of `climate` in `month`: thunder in the summer half of the
/// year, and in the deserts only with the monsoon, July to September.
[[nodiscard]] WeatherPlace weatherPlace(Climate climate, int month, bool american);

/// A word or two for the weather at `celsius`, drawn among those that fit it
/// and the place.
[[nodiscard]] std::string drawWeather(Random& random, int celsius, WeatherPlace place);

/// True when `word` is one the weather of `celsius` can be told with.
[[nodiscard]] bool weatherFits(std::string_view word, int celsius);

/// A temperature as the station writes it: "12 C", or "54 F" where it
/// reports in Fahrenheit; the value is Celsius either way.
[[nodiscard]] std::string writtenTemperature(int celsius, bool fahrenheit);

}  // namespace plor::compose
