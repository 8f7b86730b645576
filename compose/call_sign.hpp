// Stations: a call sign made by the rules of its country's prefixes, the
// place it sends from, and what goes with that country (the names of its
// operators, Celsius or Fahrenheit, metres or feet, its money) and that
// place (its climate).
//
// The digit of a call names the call area where the country has them (the
// US, Canada, Japan, Australia, New Zealand), so a station's QTH lies in the
// area its call says; a US station away from home signs its call with
// `/` and the area it is in, others sign /P, /M or /QRP.
#pragma once

#include <string>
#include <string_view>

#include "compose/climate.hpp"
#include "compose/random.hpp"

namespace plor::compose {

enum class NameKind { English, German, Japanese };

struct Station {
    std::string call;                    // as signed, with any portable mark
    std::string homeCall;                // without it
    std::string city;                    // the QTH: a city
    std::string area;                    // and its state, province or country
    Climate climate = Climate::Britain;  // its area's
    std::size_t country = 0;             // which of the countries: the same for the calls it tells of
    NameKind names = NameKind::English;
    bool metric = true;         // Celsius and metres, else Fahrenheit and feet
    std::string currency;       // "$", or "EUR", "GBP", "YEN" written after the sum
    std::size_t areaIndex = 0;  // its home area: the club's and the family's calls are of it
    bool miles = false;         // distances in miles: the US and the UK
    int mostWatts = 500;        // what its licence and its mark allow: 5 W for /QRP, 25 for a UK M3
    bool mobile = false;        // signs /M: no beam, no tower

    bool paysInDollars() const { return currency == "$"; }
};

/// A station anywhere; `portable` gives its call a `/`.
[[nodiscard]] Station drawStation(Random& random, bool portable);

/// The call of a station heard or worked, with no portable mark: a short
/// draw for the stories of a long QSO.
[[nodiscard]] std::string drawCall(Random& random);

/// A call of the country and the call area of `station`: its club's, a
/// relative's, its operator's first call.
[[nodiscard]] std::string drawCallOf(Random& random, const Station& station);

}  // namespace plor::compose
