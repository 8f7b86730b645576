// The climates, a row each: the mean low and high of the coldest month and
// of the warmest, as the climate tables of those regions give them, rounded
// to whole degrees. The months between follow a fixed curve of the season,
// and a day may be two degrees past the month's means either way.
#include "compose/climate.hpp"

#include <array>
#include <vector>

namespace plor::compose {
namespace {

struct ClimateRow {
    Climate climate;
    int winterLow, winterHigh;
    int summerLow, summerHigh;
    bool southern;  // the coldest month is July
};

constexpr ClimateRow Climates[] = {
    {Climate::NewEngland, -11, -1, 15, 27, false},    {Climate::MidAtlantic, -6, 3, 18, 29, false},
    {Climate::SouthEast, 0, 12, 21, 32, false},       {Climate::Florida, 10, 22, 23, 33, false},
    {Climate::SouthCentral, 0, 14, 22, 35, false},    {Climate::California, 3, 13, 15, 32, false},
    {Climate::PacificNorthWest, 1, 8, 12, 26, false}, {Climate::Mountain, -12, 1, 12, 30, false},
    {Climate::Desert, 4, 18, 25, 40, false},      // Yuma, Tucson: the low desert
    {Climate::HighDesert, -9, 6, 11, 29, false},  // Flagstaff, Santa Fe: 2000 m up
    {Climate::GreatLakes, -9, 0, 16, 28, false},      {Climate::NorthernPlains, -18, -6, 15, 28, false},
    {Climate::Plains, -9, 2, 19, 31, false},          {Climate::CanadaAtlantic, -12, -2, 12, 24, false},
    {Climate::CanadaCentral, -15, -5, 15, 26, false}, {Climate::Prairies, -22, -10, 11, 25, false},
    {Climate::BritishColumbia, 0, 7, 11, 23, false},  {Climate::Britain, 1, 7, 11, 20, false},
    {Climate::Scotland, 0, 6, 10, 17, false},         {Climate::Germany, -3, 3, 13, 24, false},
    {Climate::JapanNorth, -8, -1, 17, 25, false},     {Climate::JapanTohoku, -3, 5, 19, 28, false},
    {Climate::JapanCentral, 1, 10, 23, 31, false},    {Climate::JapanSouth, 3, 11, 24, 32, false},
    {Climate::NewSouthWales, 7, 17, 18, 28, true},    {Climate::Victoria, 6, 14, 14, 26, true},
    {Climate::Queensland, 12, 23, 22, 30, true},      {Climate::SouthAustralia, 8, 15, 16, 29, true},
    {Climate::WesternAustralia, 8, 19, 17, 31, true}, {Climate::Tasmania, 4, 12, 12, 22, true},
    {Climate::NewZealandNorth, 8, 15, 15, 24, true},  {Climate::NewZealandCentral, 6, 12, 13, 21, true},
    {Climate::NewZealandSouth, 0, 9, 10, 19, true},
};

// How far each month of the north has come from the winter's means to the
// summer's, in hundredths: January the coldest, July the warmest.
constexpr std::array<int, 12> Season = {0, 6, 22, 45, 68, 88, 100, 96, 78, 52, 26, 8};

constexpr int Margin = 2;

const ClimateRow& rowOf(Climate climate) {
    for (const ClimateRow& row : Climates)
        if (row.climate == climate) return row;
    return Climates[0];
}

// A weather word and the temperatures it is told at.
struct WeatherWord {
    std::string_view word;
    int least;
    int most;
};

// Words that an American operator does not use of the weather, and the
// word of a storm's season.
bool isBritish(std::string_view word) { return word == "BRIGHT" || word == "DULL" || word == "GREY"; }
bool isThunder(std::string_view word) { return word == "THUNDER"; }

constexpr int Any = 99;

constexpr WeatherWord Weathers[] = {
    {"SUNNY", -Any, Any},
    {"CLOUDY", -Any, Any},
    {"CLEAR", -Any, Any},
    {"OVERCAST", -Any, Any},
    {"WINDY", -Any, Any},
    {"CALM", -Any, Any},
    {"PARTLY CLOUDY", -Any, Any},
    {"BREEZY", -Any, Any},
    {"GUSTY", -Any, Any},
    {"BRIGHT", -Any, Any},
    {"DULL", -Any, Any},
    {"GREY", -Any, Any},
    {"FAIR", -Any, Any},
    {"FINE", -Any, Any},
    {"DRY", -Any, Any},
    {"STORMY", -5, Any},
    {"RAIN", 1, Any},
    {"LIGHT RAIN", 1, Any},
    {"HEAVY RAIN", 2, Any},
    {"WET", 1, Any},
    {"DRIZZLE", 2, 25},
    {"SHOWERS", 3, Any},
    {"SHOWERY", 3, Any},
    {"DAMP", 0, 22},
    {"FOG", -4, 20},
    {"MISTY", 0, 20},
    {"HAZY", 10, Any},
    {"HUMID", 20, Any},
    {"MUGGY", 22, Any},
    {"THUNDER", 12, Any},
    {"HAIL", 2, 28},
    {"WARM", 18, Any},
    {"HOT", 28, Any},
    {"MILD", 8, 20},
    {"CHILLY", -2, 12},
    {"COLD", -Any, 8},
    {"SNOW", -Any, 2},
    {"SNOWING", -Any, 2},
    {"SNOWY", -Any, 2},
    {"FLURRIES", -Any, 2},
    {"SLEET", -2, 3},
    {"FROST", -Any, 3},
    {"HARD FROST", -Any, -3},
    {"ICY", -Any, 1},
    {"FREEZING", -Any, 0},
    {"FREEZING FOG", -10, 0},
    {"BLIZZARD", -Any, -3},
    {"BITTER", -Any, -5},
    {"WINTRY", -Any, 4},
};

// Whole-number division rounded to the nearest, halves away from zero.
int roundedDivision(int numerator, int denominator) {
    const int half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

}  // namespace

TemperatureRange monthRange(Climate climate, int month) {
    const ClimateRow& row = rowOf(climate);
    const int index = ((row.southern ? month + 6 : month) - 1) % 12;
    const int share = Season[static_cast<std::size_t>(index)];
    const int low = row.winterLow + roundedDivision((row.summerLow - row.winterLow) * share, 100);
    const int high = row.winterHigh + roundedDivision((row.summerHigh - row.winterHigh) * share, 100);
    return {low - Margin, high + Margin};
}

int drawTemperature(Random& random, TemperatureRange range) { return random.between(range.least, range.most); }

bool weatherFits(std::string_view word, int celsius) {
    for (const WeatherWord& weather : Weathers)
        if (weather.word == word) return celsius >= weather.least && celsius <= weather.most;
    return false;
}

WeatherPlace weatherPlace(Climate climate, int month, bool american) {
    const ClimateRow& row = rowOf(climate);
    const int northernMonth = (row.southern ? month + 6 - 1 : month - 1) % 12 + 1;
    const bool desert = climate == Climate::Desert || climate == Climate::HighDesert;
    const bool thunder = desert ? northernMonth >= 7 && northernMonth <= 9 : northernMonth >= 5 && northernMonth <= 9;
    return {american, thunder};
}

std::string drawWeather(Random& random, int celsius, WeatherPlace place) {
    std::vector<std::string_view> fitting;
    for (const WeatherWord& weather : Weathers) {
        if (celsius < weather.least || celsius > weather.most) continue;
        if ((place.american && isBritish(weather.word)) || (!place.thunder && isThunder(weather.word))) continue;
        fitting.push_back(weather.word);
    }
    return std::string(random.pick(fitting));
}

std::string writtenTemperature(int celsius, bool fahrenheit) {
    if (!fahrenheit) return std::to_string(celsius) + " C";
    return std::to_string(roundedDivision(celsius * 9, 5) + 32) + " F";
}

}  // namespace plor::compose
