// Drawing a station's facts. Each is drawn once, from the facts it depends
// on: the weather from the temperature, the temperature from the place and
// the month, the years licensed and the family from the age.
#include "compose/station_facts.hpp"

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

std::string drawPower(Random& random) {
    static constexpr std::array<int, 24> Watts = {1,  2,  3,  4,  5,   8,   10,  12,
                                                  15, 20, 25, 30, 40,  50,  60,  75,
                                                  80, 90, 100, 120, 150, 200, 400, 500};
    return number(Watts[random.below(Watts.size())]) + " W";
}

// A relative whose call the operator can tell at its age: a child licensed
// once the operator is past 35, a grandchild past 60, a father before 55.
std::string drawRelative(Random& random, int age) {
    // Both bounds are included: at 55 a FATHER still fits, and at 60 a GRANDSON already does.
    struct Relative {
        std::string_view word;
        int least;
        int most;
    };
    static constexpr std::array<Relative, 11> Relatives = {{
        {"SON", 36, 99}, {"DAUGHTER", 36, 99}, {"NEPHEW", 30, 99}, {"NIECE", 30, 99},
        {"GRANDSON", 60, 99}, {"GRANDDAUGHTER", 60, 99}, {"FATHER", 0, 55}, {"BROTHER", 0, 99},
        {"SISTER", 0, 99}, {"BUDDY", 0, 99}, {"COUSIN", 0, 99},
    }};
    // Must not end up empty, since a pick from nothing would divide by zero. The entries from 0 to
    // 99, such as BROTHER, ensure that for every age drawOperator draws. At 40, all but the two
    // grandchildren fit.
    std::vector<std::string_view> fitting;
    for (const Relative& relative : Relatives)
        if (age >= relative.least && age <= relative.most) fitting.push_back(relative.word);
    return std::string(random.pick(fitting));
}

}  // namespace

// Swaps whole words only, split at spaces: in "TNX FER QSO" the first two follow the style and QSO
// stays, while a longer word that merely contains HR or UR is left as it is.
std::string inStyle(std::string_view phrase, const Style& style) {
    std::string written;
    std::size_t at = 0;
    // The = lets a phrase that ends in a space yield one last empty word, which keeps that space
    // in the result.
    while (at <= phrase.size()) {
        std::size_t space = phrase.find(' ', at);
        if (space == std::string_view::npos) space = phrase.size();
        const std::string_view word = phrase.substr(at, space - at);
        if (!written.empty()) written += ' ';
        if (word == "HR") written += style.here;
        else if (word == "ES") written += style.also;
        else if (word == "FER") written += style.forWord;
        else if (word == "UR") written += style.your;
        else if (word == "TNX") written += style.thanks;
        else written += word;
        at = space + 1;
    }
    return written;
}

std::string drawRst(Random& random) {
    // One draw a statement: the order in which the operands of + are
    // evaluated is the compiler's choice, and the text must not depend on it.
    const int readability = random.between(3, 5);
    const int strength = random.between(3, 9);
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

std::string drawPrice(Random& random, const Station& station) {
    // A multiple of 100, from 1000 to 99900 YEN.
    if (station.currency == "YEN") return number(random.between(10, 999) * 100) + " YEN";
    // Three or four digits: a sum is the field that sets its sentence apart.
    const std::string sum = number(random.chance(1, 4) ? random.between(1000, 4999) : random.between(100, 999));
    return station.paysInDollars() ? "$" + sum : sum + " " + station.currency;
}

// The station comes first, because the name, the height, the temperature's unit and the price
// depend on it. The order of the statements is the order of the draws, so moving one changes the
// text that a seed gives.
Operator drawOperator(Random& random, bool portable, int index, int month, int now) {
    Operator op;
    op.station = drawStation(random, portable);
    op.index = index;
    op.role = index == 0 ? "the first over's sender" : "the station the first over calls";
    op.name = drawName(random, op.station.names);
    op.rst = drawRst(random);
    const std::string series = pickOf(random, RigSeries);
    op.rig = series + "-" + number(random.chance(1, 3) ? random.between(100, 999) : random.between(1, 99));
    op.power = drawPower(random);
    op.antenna = pickOf(random, Antennas);
    op.height = drawHeight(random, op.station.metric);
    op.month = monthRange(op.station.climate, month);
    // Drawn from the range kept in op.month, which the station's climate and the month set; the
    // weather and the written temperature then both start from this one value and so agree.
    op.celsius = drawTemperature(random, op.month);
    op.weather = drawWeather(random, op.celsius);
    op.temperature = writtenTemperature(op.celsius, !op.station.metric);
    op.purchase = pickOf(random, Purchases);
    op.price = drawPrice(random, op.station);
    op.age = random.between(14, 88);
    // Nobody is licensed before the age of 8. The least age, 14, leaves 1 to 6 years; an age under
    // 9 would leave an empty range, so the bounds of the age and this line go together.
    op.yearsLicensed = random.between(1, op.age - 8);
    op.relative = drawRelative(random, op.age);
    op.style = drawStyle(random);
    // The start for laterTime, whose first time therefore lies at least ten minutes after `now`.
    op.clock = now;
    return op;
}

}  // namespace plor::compose
