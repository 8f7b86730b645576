// The facts a station tells, drawn alone: the climate's months, the weather
// words that fit a temperature, the stations' facts over many draws, and
// the line breaks of the printed page.
#include <gtest/gtest.h>

#include "compose/climate.hpp"
#include "compose/qso.hpp"
#include "compose/station_facts.hpp"

namespace plor::compose {
namespace {

struct MonthCase {
    Climate climate;
    int month;
    int atLeast;  // the range reaches no lower than this
    int atMost;   // and no higher than this
};

class ClimateMonths : public testing::TestWithParam<MonthCase> {};

// The complaints that started it: 37 C at Wick, -20 C at Fukuoka; and the
// south's summer in January.
TEST_P(ClimateMonths, GiveThePlacesPlausibleRange) {
    const MonthCase c = GetParam();
    const TemperatureRange range = monthRange(c.climate, c.month);
    EXPECT_LT(range.least, range.most);
    EXPECT_GE(range.least, c.atLeast);
    EXPECT_LE(range.most, c.atMost);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClimateMonths,
    testing::Values(MonthCase{Climate::Scotland, 7, 5, 22}, MonthCase{Climate::Scotland, 1, -5, 10},
                    MonthCase{Climate::JapanSouth, 1, -2, 16}, MonthCase{Climate::Britain, 7, 6, 25},
                    MonthCase{Climate::GreatLakes, 1, -14, 5}, MonthCase{Climate::NewSouthWales, 1, 14, 33},
                    MonthCase{Climate::NewSouthWales, 7, 3, 22}, MonthCase{Climate::Desert, 7, 20, 45}));

struct WeatherCase {
    const char* word;
    int celsius;
    bool fits;
};

class WeatherWords : public testing::TestWithParam<WeatherCase> {};

TEST_P(WeatherWords, FitOnlyTheirTemperatures) {
    const WeatherCase c = GetParam();
    EXPECT_EQ(weatherFits(c.word, c.celsius), c.fits) << c.word << " at " << c.celsius;
}

INSTANTIATE_TEST_SUITE_P(Table, WeatherWords,
                         testing::Values(WeatherCase{"HAIL", -13, false}, WeatherCase{"HAIL", 10, true},
                                         WeatherCase{"SNOW", 30, false}, WeatherCase{"SNOW", -3, true},
                                         WeatherCase{"HOT", 10, false}, WeatherCase{"SUNNY", 35, true},
                                         WeatherCase{"SUNNY", -20, true}, WeatherCase{"FREEZING", 5, false},
                                         WeatherCase{"NOT A WORD", 10, false}));

TEST(Temperatures, AreWrittenInTheStationsScale) {
    EXPECT_EQ(writtenTemperature(12, false), "12 C");
    EXPECT_EQ(writtenTemperature(-3, false), "-3 C");
    EXPECT_EQ(writtenTemperature(0, true), "32 F");
    EXPECT_EQ(writtenTemperature(-13, true), "9 F");
    EXPECT_EQ(writtenTemperature(37, true), "99 F");
}

// Over many draws: today's temperature in the month's range of the
// station's place, its weather fitting it, the age at least the years
// licensed plus eight, and the report's tone 9 in nine of ten.
TEST(Stations, DrawFactsThatAgree) {
    Random random(2026);
    int nines = 0;
    constexpr int Draws = 4000;
    for (int drawn = 0; drawn < Draws; ++drawn) {
        const int month = drawn % 12 + 1;
        const Operator op = drawOperator(random, drawn % 2 == 0, drawn % 2, month, 600);
        const TemperatureRange range = monthRange(op.station.climate, month);
        EXPECT_GE(op.celsius, range.least);
        EXPECT_LE(op.celsius, range.most);
        EXPECT_TRUE(weatherFits(op.weather, op.celsius)) << op.weather << " " << op.celsius;
        EXPECT_GE(op.age, op.yearsLicensed + 8);
        EXPECT_GE(op.yearsLicensed, 1);
        ASSERT_EQ(op.rst.size(), 3u);
        EXPECT_TRUE(op.rst[2] == '9' || op.rst[2] == '8') << op.rst;
        nines += op.rst[2] == '9';
        const bool dollars = op.price[0] == '$';
        EXPECT_EQ(dollars, op.station.paysInDollars()) << op.price;
        if (!dollars) {
            EXPECT_NE(op.price.find(" " + op.station.currency), std::string::npos) << op.price;
        }
    }
    EXPECT_GE(10 * nines, 9 * Draws);
}

// A station's times go forward from now and stop at its QRT.
TEST(Stations, TellTimesThatGoForward) {
    Random random(9);
    Operator op = drawOperator(random, false, 0, 3, 600);
    int last = op.clock;
    for (std::optional<int> when = laterTime(random, op); when; when = laterTime(random, op)) {
        EXPECT_GT(*when, last);
        EXPECT_LT(*when, 24 * 60);
        last = *when;
    }
    op.clock = 700;
    op.toldQrt = true;
    EXPECT_FALSE(laterTime(random, op).has_value());
    EXPECT_EQ(writtenTime(7 * 60 + 5), "0705Z");
}

struct BreakCase {
    const char* words;
    const char* lines;
};

class LineBreaks : public testing::TestWithParam<BreakCase> {};

// Fixtures of 72 columns whose plain break would end a line on `@` or
// split a number from its unit.
TEST_P(LineBreaks, KeepUnitsWhole) { EXPECT_EQ(breakLines(GetParam().words), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaks,
    testing::Values(BreakCase{"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFF RIG @ 5 W",
                              "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFF RIG\n@ 5 W\n"},
                    BreakCase{"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFF GG 40 FT",
                              "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFF GG\n40 FT\n"},
                    BreakCase{"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFF WX -12 C",
                              "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFF WX\n-12 C\n"},
                    BreakCase{"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFFFF 85 EUR",
                              "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFFFF\n85 EUR\n"},
                    BreakCase{"SHORT TEXT @ 5 W", "SHORT TEXT @ 5 W\n"},
                    BreakCase{"AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFFFFF 5 OF",
                              "AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFFFFFFF 5\nOF\n"}));

}  // namespace
}  // namespace plor::compose
