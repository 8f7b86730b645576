// Drawing a station's facts. Each is drawn once, from the facts it depends
// on: the weather from the temperature, the temperature from the place and
// the month, the years licensed and the family from the age.
#include "compose/station_facts.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "compose/word_lists.hpp"

namespace plor::compose {
namespace {

std::string number(int value) { return std::to_string(value); }

// Takes one draw, and copies the entry so that the caller owns its text.
template <std::size_t N>
std::string pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return std::string(items[random.below(N)]);
}

// Whatever chance leaves alone keeps the default that Style gives it. The draws share one stream,
// so adding, dropping or reordering one changes what a seed gives from there on.
Style drawStyle(Random& random) {
    Style style;
    if (random.chance(1, 4)) style.here = "HERE";
    if (random.chance(1, 4)) style.also = "AND";
    if (random.chance(1, 3)) style.forWord = "FOR";
    if (random.chance(1, 4)) style.your = "YOUR";
    // TNX stands twice to be drawn half the time, the other two a quarter each.
    static constexpr std::array<std::string_view, 4> Thanks = {"TNX", "TNX", "TKS", "THANKS"};
    style.thanks = pickOf(random, Thanks);
    return style;
}

std::string drawName(Random& random, NameKind kind) {
    switch (kind) {
        case NameKind::German: return pickOf(random, GermanNames);
        case NameKind::Japanese: return pickOf(random, JapaneseNames);
        case NameKind::English: break;
    }
    return pickOf(random, EnglishNames);
}

// Only the chosen branch of the ?: is evaluated, so one number is drawn either way.
std::string drawHeight(Random& random, bool metric) {
    return metric ? number(random.between(4, 30)) + " M" : number(random.between(12, 99)) + " FT";
}

// A power the station's licence and mark allow: at most 5 W for /QRP, 25 W
// for a UK foundation licence.
std::string drawPower(Random& random, int mostWatts) {
    static constexpr std::array<int, 24> Watts = {1,  2,  3,  4,  5,  8,  10,  12,  15,  20,  25,  30,
                                                  40, 50, 60, 75, 80, 90, 100, 120, 150, 200, 400, 500};
    std::vector<int> allowed;
    for (int watts : Watts)
        if (watts <= mostWatts) allowed.push_back(watts);
    return number(random.pick(allowed)) + " W";
}

// What an item costs, in dollars: its own range, new or used. A range runs
// from a round sum to one below another, since the free digits of a sum
// (all but its first) may be drawn again for the required characters.
struct PriceRange {
    std::string_view item;
    int least;
    int most;
};

constexpr std::array<PriceRange, 8> PriceRanges = {{
    {"RIG", 200, 2999},
    {"KEY", 30, 399},
    {"ANT", 30, 899},
    {"TUNER", 50, 699},
    {"KEYER", 40, 399},
    {"MAST", 50, 899},
    {"AMP", 400, 3999},
    {"ROTATOR", 100, 899},
}};

// A relative whose call the operator can tell at its age: a child licensed
// once the operator is past 35, a grandchild past 60, a father before 55.
std::string drawRelative(Random& random, int age) {
    struct Relative {
        std::string_view word;
        int least;
        int most;
    };
    static constexpr std::array<Relative, 11> Relatives = {{
        {"SON", 36, 99},
        {"DAUGHTER", 36, 99},
        {"NEPHEW", 30, 99},
        {"NIECE", 30, 99},
        {"GRANDSON", 60, 99},
        {"GRANDDAUGHTER", 60, 99},
        {"FATHER", 0, 55},
        {"BROTHER", 0, 99},
        {"SISTER", 0, 99},
        {"BUDDY", 0, 99},
        {"COUSIN", 0, 99},
    }};
    std::vector<std::string_view> fitting;
    for (const Relative& relative : Relatives)
        if (age >= relative.least && age <= relative.most) fitting.push_back(relative.word);
    return std::string(random.pick(fitting));
}

}  // namespace

std::string inStyle(std::string_view phrase, const Style& style) {
    std::string written;
    std::size_t at = 0;
    while (at <= phrase.size()) {
        std::size_t space = phrase.find(' ', at);
        if (space == std::string_view::npos) space = phrase.size();
        const std::string_view word = phrase.substr(at, space - at);
        if (!written.empty()) written += ' ';
        if (word == "HR")
            written += style.here;
        else if (word == "ES")
            written += style.also;
        else if (word == "FER")
            written += style.forWord;
        else if (word == "UR")
            written += style.your;
        else if (word == "TNX")
            written += style.thanks;
        else
            written += word;
        at = space + 1;
    }
    return written;
}

std::string drawRst(Random& random) {
    // One draw a statement: the order in which the operands of + are
    // evaluated is the compiler's choice, and the text must not depend on it.
    // Readability 5 in most reports, 4 in many, 3 in few, as CW operators
    // give them; the strength mostly 5 to 9.
    const int readability = random.chance(3, 5) ? 5 : random.chance(3, 4) ? 4 : 3;
    const int strength = random.chance(4, 5) ? random.between(5, 9) : random.between(3, 4);
    const int tone = random.chance(19, 20) ? 9 : 8;
    return number(readability) + number(strength) + number(tone);
}

// Writes each digit by itself to keep leading zeros: 575 minutes are hour 9 and minute 35, so
// "0935Z". Expects minutes within one day, 0 to 1439, as laterTime keeps them.
std::string writtenTime(int minutes) {
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    std::string time;
    time += static_cast<char>('0' + hour / 10);
    time += static_cast<char>('0' + hour % 10);
    time += static_cast<char>('0' + minute / 10);
    time += static_cast<char>('0' + minute % 10);
    return time + "Z";
}

// Moves the operator's own clock forward by 10 to 180 minutes and returns it, so that each time
// given is later than the one before. When it returns nothing, the clock stays and no number is
// drawn.
std::optional<int> laterTime(Random& random, Operator& op) {
    constexpr int LastOfDay = 23 * 60 + 59;
    const int least = op.clock + 10;
    if (op.toldQrt || least > LastOfDay) return std::nullopt;
    // Cut off at 23:59, so the clock never passes midnight: from 1425 the draw is from 1435 to
    // 1439, and from 1430 the least would be 1440, so there is no later time.
    const int most = op.clock + 180 < LastOfDay ? op.clock + 180 : LastOfDay;
    op.clock = random.between(least, most);
    return op.clock;
}

std::string drawPrice(Random& random, const Station& station, std::string_view item) {
    PriceRange range = PriceRanges[0];
    for (const PriceRange& r : PriceRanges)
        if (r.item == item) range = r;
    const int dollars = random.between(range.least, range.most);
    // Yen on the yen scale, in hundreds; pounds at three quarters.
    if (station.currency == "YEN") return number(dollars * 150 / 100 * 100) + " YEN";
    const int sum = station.currency == "GBP" ? dollars * 3 / 4 : dollars;
    return station.paysInDollars() ? "$" + number(sum) : number(sum) + " " + station.currency;
}

Operator drawOperator(Random& random, bool portable, int index, int month, int now) {
    Operator op;
    op.station = drawStation(random, portable);
    op.index = index;
    // The quiz names a station by its call, as an examiner asks.
    op.role = op.station.call;
    op.name = drawName(random, op.station.names);
    op.rst = drawRst(random);
    const std::string series = pickOf(random, RigSeries);
    op.rig = series + "-" + number(random.chance(1, 3) ? random.between(100, 999) : random.between(1, 99));
    op.power = drawPower(random, op.station.mostWatts);
    op.antenna = op.station.mobile ? pickOf(random, MobileAntennas) : pickOf(random, Antennas);
    op.height = drawHeight(random, op.station.metric);
    // The season's facts come from a stream of their own, drawn from the
    // seed's, so that another month changes the weather and the
    // temperatures and leaves every other draw as it was.
    Random season(random.next() ^ static_cast<std::uint64_t>(month));
    season.next();
    op.month = monthRange(op.station.climate, month);
    op.place = weatherPlace(op.station.climate, month, op.station.currency == "$" && !op.station.metric);
    op.celsius = drawTemperature(season, op.month);
    op.weather = drawWeather(season, op.celsius, op.place);
    op.temperature = writtenTemperature(op.celsius, !op.station.metric);
    const int least = std::max(op.month.least, op.celsius - 5);
    const int most = std::min(op.month.most, op.celsius + 5);
    op.forecastCelsius = season.between(least, most);
    op.forecastWeather = drawWeather(season, op.forecastCelsius, op.place);
    op.purchase = pickOf(random, Purchases);
    op.price = drawPrice(random, op.station, op.purchase);
    op.age = random.between(14, 88);
    op.yearsLicensed = random.between(1, op.age - 8);
    op.relative = drawRelative(random, op.age);
    op.style = drawStyle(random);
    op.clock = now;
    return op;
}

}  // namespace plor::compose
