// The composer's own words: operators' names, antennas, keys,
// trades and the series of rigs. Places and call signs are in
// call_sign.cpp, where each place goes with the prefixes of its country;
// the weather is in climate.cpp, told by the temperature.
//
// Every word is written in capitals with only characters the test sends,
// so that a word counts as it is written. A list is long enough that two
// texts seldom draw the same words, which keeps composed texts apart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace plor::compose {

inline constexpr std::array<std::string_view, 92> EnglishNames = {
    "JIM",  "JOE",    "JACK",  "JOHN",  "JUDY",  "JANE",  "JEFF", "JERRY",  "JULIE", "JOSH",  "ZACK",  "ZOE",
    "MAX",  "ALEX",   "REX",   "FELIX", "QUINN", "ROY",   "BOB",  "BILL",   "FRED",  "FRANK", "PAUL",  "PETE",
    "MIKE", "MARY",   "GARY",  "GUY",   "HANK",  "HARRY", "KEN",  "KATE",   "KURT",  "LOU",   "LUKE",  "LYNN",
    "DAVE", "DOUG",   "DICK",  "ED",    "TOM",   "TONY",  "TIM",  "TED",    "WALT",  "WAYNE", "VIC",   "VERN",
    "STAN", "STEVE",  "SUE",   "RAY",   "RICK",  "NICK",  "NED",  "OWEN",   "ART",   "AL",    "CHUCK", "CLIFF",
    "BUZZ", "YVONNE", "IVY",   "GUS",   "BART",  "BEN",   "CARL", "DAN",    "DON",   "EARL",  "GLEN",  "HAL",
    "IRA",  "JAY",    "KIRK",  "LEON",  "MARK",  "MEL",   "NORM", "OLIVER", "PHIL",  "RALPH", "ROGER", "SAM",
    "SID",  "TERRY",  "VINCE", "WES",   "ZEKE",  "JILL",  "BETH", "FAYE"};

inline constexpr std::array<std::string_view, 32> GermanNames = {
    "HANS",   "JUERGEN", "KLAUS", "WOLF",  "FRITZ",   "JOACHIM", "UWE",   "JENS",  "HEINZ",  "KARL", "GERD",
    "DIETER", "RALF",    "UDO",   "BERND", "GUENTER", "HORST",   "PETRA", "JUTTA", "BIRGIT", "SVEN", "JAN",
    "LUTZ",   "VOLKER",  "FRANZ", "JOSEF", "MAX",     "OTTO",    "ANKE",  "KAI",   "BENNO",  "OLAF"};

inline constexpr std::array<std::string_view, 24> JapaneseNames = {
    "TAKU", "KENJI", "HIRO",   "YUKI",  "JUN",  "KAZU",  "TOSHI",   "SHIN",  "MASA", "AKIRA", "YOSHI", "KOJI",
    "TARO", "JIRO",  "MAKOTO", "KEIKO", "YUJI", "OSAMU", "SATOSHI", "FUMIO", "ISAO", "NOBU",  "ZENJI", "HIDEO"};

inline constexpr std::array<std::string_view, 27> Antennas = {
    "DIPOLE",      "VERTICAL",     "3 EL YAGI", "2 EL YAGI",    "LOOP",     "INV V",      "END FED",
    "LONG WIRE",   "QUAD",         "MAG LOOP",  "5/8 VERTICAL", "HEX BEAM", "DELTA LOOP", "BEAM",
    "RANDOM WIRE", "GROUND PLANE", "SLOPER",    "DOUBLET",      "J POLE",   "WHIP",       "FAN DIPOLE",
    "OCF DIPOLE",  "TRAP DIPOLE",  "4 EL YAGI", "6 EL YAGI",    "ZEPP",     "WIRE"};

inline constexpr std::array<std::string_view, 8> Keys = {"NAVY KEY", "BUG",     "PADDLES",  "COOTIE",
                                                         "KEYER",    "OLD BUG", "HAND KEY", "PADDLE"};

inline constexpr std::array<std::string_view, 24> Trades = {
    "TEACHER",  "NURSE",     "FARMER",  "WELDER",    "PILOT",    "DRIVER",  "BAKER",  "COOK",
    "ENGINEER", "MECHANIC",  "CLERK",   "CARPENTER", "PLUMBER",  "LAWYER",  "DOCTOR", "MINER",
    "SAILOR",   "LIBRARIAN", "FIREMAN", "JOINER",    "SURVEYOR", "JEWELER", "BANKER", "VET"};

/// The series of the rigs the stations run: letters, a `-`, then a number.
inline constexpr std::array<std::string_view, 16> RigSeries = {"ZB", "QJ", "XF", "JV", "WQ", "YZ", "PX", "GJ",
                                                               "BQ", "VZ", "KJ", "ZX", "QV", "FX", "JB", "XQ"};

/// The antennas of a station that signs /M: on the car, no height.
inline constexpr std::array<std::string_view, 4> MobileAntennas = {"WHIP", "HAMSTICK", "SCREWDRIVER", "HF WHIP"};

/// What a station owns that cost it money, and what it did with it.
inline constexpr std::array<std::string_view, 8> Purchases = {"RIG",   "KEY",  "ANT", "TUNER",
                                                              "KEYER", "MAST", "AMP", "ROTATOR"};

inline constexpr std::array<std::string_view, 9> Bands = {"160", "80", "40", "30", "20", "17", "15", "12", "10"};

/// Things a station has done lately, each a sentence in which a call sign
/// and a band follow.
inline constexpr std::array<std::string_view, 6> Worked = {"WORKED", "HEARD", "GOT", "LOGGED", "CALLED", "RAN INTO"};

inline constexpr std::array<std::string_view, 8> WhenLately = {"LAST NITE", "YDA",         "THIS AM",   "LAST WEEK",
                                                               "TODAY",     "LAST SUNDAY", "ON FRIDAY", "EARLIER"};

/// True when every entry of `list` is written: an array declared longer
/// than its words would hold empty ones.
template <std::size_t N>
constexpr bool allWritten(const std::array<std::string_view, N>& list) {
    for (std::string_view word : list)
        if (word.empty()) return false;
    return true;
}

static_assert(allWritten(EnglishNames) && allWritten(GermanNames) && allWritten(JapaneseNames));
static_assert(allWritten(Antennas));
static_assert(allWritten(Keys) && allWritten(Trades) && allWritten(RigSeries));
static_assert(allWritten(MobileAntennas));
static_assert(allWritten(Purchases) && allWritten(Bands) && allWritten(Worked));
static_assert(allWritten(WhenLately));

}  // namespace plor::compose
