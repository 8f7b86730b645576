// Call signs and places. Each country is a table of areas, each area its
// digit, its name as a QTH gives it, and a few of its cities; the prefix
// and the suffix are drawn by the rules of that country.
#include "compose/call_sign.hpp"

#include <array>
#include <cstddef>

namespace plor::compose {
namespace {

// One row a station can be placed in. Rows are drawn evenly, so the number of rows sharing a digit
// sets how often that digit comes up: the US table has nine rows for 7 and one for 6, so area 7 is
// drawn nine times as often as area 6. The views point at string literals, which live as long as
// the program.
struct Area {
    // The digit of the call area, or 0 where any digit is signed; in the
    // United Kingdom the letter of the nation.
    char digit;
    std::string_view name;
    // Two rows may share a name and digit and differ only here, as the two AZ rows do for the low
    // and the high desert.
    Climate climate;
    // Filled from the front: the first empty entry ends the list, and entries left out of a row's
    // initialiser are empty too. Each row needs at least one city, since drawCity draws below the
    // number it counts.
    std::array<std::string_view, 6> cities;  // the last may be empty
};

// The US call areas: 1 New England, 2 New York and New Jersey, 3 the mid
// Atlantic, 4 the south east, 5 the south, 6 California, 7 the north west
// and the mountains, 8 the Great Lakes east, 9 the Great Lakes west, 0 the
// plains.
constexpr Area UsAreas[] = {
    {'1', "MA", Climate::NewEngland, {"BOSTON", "WORCESTER", "SALEM", "LOWELL", "PITTSFIELD", "QUINCY"}},
    {'1', "VT", Climate::NewEngland, {"BURLINGTON", "RUTLAND", ""}},
    {'1', "ME", Climate::NewEngland, {"BANGOR", "AUGUSTA", "PORTLAND"}},
    {'1', "CT", Climate::NewEngland, {"HARTFORD", "MYSTIC", ""}},
    {'1', "NH", Climate::NewEngland, {"CONCORD", "KEENE", "NASHUA"}},
    {'2', "NY", Climate::MidAtlantic, {"BUFFALO", "ALBANY", "ITHACA", "UTICA", "ROCHESTER", "BINGHAMTON"}},
    {'2', "NJ", Climate::MidAtlantic, {"TRENTON", "NEWARK", "CAMDEN", "PRINCETON", "PATERSON", ""}},
    {'3', "PA", Climate::MidAtlantic, {"PITTSBURGH", "SCRANTON", "ERIE", "ALTOONA", "READING", "LANCASTER"}},
    {'3', "MD", Climate::MidAtlantic, {"BALTIMORE", "FREDERICK", ""}},
    {'3', "DE", Climate::MidAtlantic, {"DOVER", "NEWARK", ""}},
    {'4', "NC", Climate::SouthEast, {"RALEIGH", "DURHAM", "BOONE", "ASHEVILLE", "WILMINGTON", ""}},
    {'4', "GA", Climate::SouthEast, {"ATLANTA", "MACON", "AUGUSTA", "SAVANNAH", "VALDOSTA", ""}},
    {'4', "FL", Climate::Florida, {"TAMPA", "JACKSONVILLE", "OCALA", "PENSACOLA", "NAPLES", "GAINESVILLE"}},
    {'4', "TN", Climate::SouthEast, {"KNOXVILLE", "MEMPHIS", "JACKSON", "BRISTOL", "", ""}},
    {'4', "KY", Climate::SouthEast, {"LOUISVILLE", "LEXINGTON", ""}},
    {'4', "VA", Climate::SouthEast, {"RICHMOND", "ROANOKE", "NORFOLK", "LYNCHBURG", "", ""}},
    {'4', "AL", Climate::SouthEast, {"MOBILE", "HUNTSVILLE", ""}},
    {'5', "TX", Climate::SouthCentral, {"AUSTIN", "WACO", "EL PASO", "AMARILLO", "LUBBOCK", "TYLER"}},
    {'5', "OK", Climate::SouthCentral, {"TULSA", "NORMAN", ""}},
    {'5', "LA", Climate::SouthEast, {"BATON ROUGE", "SHREVEPORT", ""}},
    {'5', "AR", Climate::SouthEast, {"LITTLE ROCK", "FAYETTEVILLE", ""}},
    {'5', "MS", Climate::SouthEast, {"JACKSON", "BILOXI", ""}},
    {'5', "NM", Climate::HighDesert, {"SANTA FE", "TAOS", ""}},
    {'6', "CA", Climate::California, {"FRESNO", "SAN JOSE", "EUREKA", "CHICO", "MODESTO", "REDDING"}},
    {'7', "WA", Climate::PacificNorthWest, {"SPOKANE", "YAKIMA", "OLYMPIA", "TACOMA", "WENATCHEE", "BELLINGHAM"}},
    {'7', "OR", Climate::PacificNorthWest, {"EUGENE", "BEND", "SALEM", "MEDFORD", "ASTORIA", ""}},
    {'7', "ID", Climate::Mountain, {"BOISE", "POCATELLO", ""}},
    {'7', "MT", Climate::Mountain, {"BOZEMAN", "BILLINGS", "MISSOULA", "HELENA", "BUTTE", ""}},
    {'7', "WY", Climate::Mountain, {"CHEYENNE", "CODY", ""}},
    {'7', "UT", Climate::Mountain, {"PROVO", "OGDEN", ""}},
    {'7', "NV", Climate::Mountain, {"RENO", "ELKO", ""}},
    {'7', "AZ", Climate::Desert, {"TUCSON", "YUMA", "KINGMAN", ""}},
    {'7', "AZ", Climate::HighDesert, {"FLAGSTAFF", "PRESCOTT", ""}},
    {'8', "OH", Climate::GreatLakes, {"TOLEDO", "DAYTON", "AKRON", "CANTON", "LIMA", "ZANESVILLE"}},
    {'8', "MI", Climate::GreatLakes, {"LANSING", "FLINT", "KALAMAZOO", "SAGINAW", "MARQUETTE", ""}},
    {'8', "WV", Climate::MidAtlantic, {"WHEELING", "MORGANTOWN", ""}},
    {'9', "IL", Climate::GreatLakes, {"PEORIA", "SPRINGFIELD", "JOLIET", "ROCKFORD", "URBANA", "QUINCY"}},
    {'9', "WI", Climate::GreatLakes, {"MADISON", "GREEN BAY", "OSHKOSH", "WAUSAU", "RACINE", ""}},
    {'9', "IN", Climate::GreatLakes, {"GARY", "FORT WAYNE", "MUNCIE"}},
    {'0', "CO", Climate::Mountain, {"DENVER", "PUEBLO", "BOULDER", "DURANGO", "GREELEY", ""}},
    {'0', "KS", Climate::Plains, {"WICHITA", "TOPEKA", ""}},
    {'0', "MN", Climate::NorthernPlains, {"DULUTH", "ST PAUL", "BEMIDJI", "MANKATO", "", ""}},
    {'0', "IA", Climate::Plains, {"DES MOINES", "DUBUQUE", ""}},
    {'0', "NE", Climate::Plains, {"OMAHA", "KEARNEY", ""}},
    {'0', "ND", Climate::NorthernPlains, {"FARGO", "MINOT", ""}},
    {'0', "SD", Climate::NorthernPlains, {"SIOUX FALLS", "PIERRE", ""}},
    {'0', "MO", Climate::Plains, {"JOPLIN", "ST JOSEPH", ""}},
};

// The digit goes into the call as it stands. The row with 9 is a special case in callOf, which
// gives it the prefix VE only.
constexpr Area CanadaAreas[] = {
    {'1', "NS", Climate::CanadaAtlantic, {"HALIFAX", "SYDNEY", "TRURO", "DIGBY", "YARMOUTH", ""}},
    {'2', "QC", Climate::CanadaCentral, {"QUEBEC", "MONTREAL", "LAVAL", "GATINEAU", "RIMOUSKI", "SHERBROOKE"}},
    {'3', "ON", Climate::CanadaCentral, {"OTTAWA", "KINGSTON", "SUDBURY", "BARRIE", "GUELPH", "TIMMINS"}},
    {'4', "MB", Climate::Prairies, {"WINNIPEG", "BRANDON", "THOMPSON", "", "", ""}},
    {'5', "SK", Climate::Prairies, {"REGINA", "SASKATOON", "MOOSE JAW", "", "", ""}},
    {'6', "AB", Climate::Prairies, {"CALGARY", "EDMONTON", "JASPER", "BANFF", "RED DEER", ""}},
    {'7', "BC", Climate::BritishColumbia, {"VICTORIA", "KELOWNA", "KAMLOOPS", "NANAIMO", "PRINCE GEORGE", ""}},
    {'9', "NB", Climate::CanadaAtlantic, {"MONCTON", "FREDERICTON", "BATHURST", "", "", ""}},
};

// The United Kingdom by counties; the letter says the nation, which the
// prefix tells: G or M in England, GM or MM in Scotland, GW or MW in Wales,
// GI or MI in Northern Ireland.
constexpr Area UkAreas[] = {
    {'E', "YORKS", Climate::Britain, {"YORK", "LEEDS", "HULL", "WHITBY", "SKIPTON", ""}},
    {'E', "DEVON", Climate::Britain, {"EXETER", "TORQUAY", "BARNSTAPLE", "", "", ""}},
    {'E', "CORNWALL", Climate::Britain, {"TRURO", "BODMIN", "PENZANCE", "", "", ""}},
    {'E', "KENT", Climate::Britain, {"DOVER", "MAIDSTONE", "ASHFORD", "", "", ""}},
    {'E', "NORFOLK", Climate::Britain, {"NORWICH", "CROMER", "THETFORD", "", "", ""}},
    {'E', "CUMBRIA", Climate::Britain, {"KENDAL", "CARLISLE", "PENRITH", "", "", ""}},
    {'E', "ESSEX", Climate::Britain, {"COLCHESTER", "HARLOW", "", "", "", ""}},
    {'E', "DERBYSHIRE", Climate::Britain, {"DERBY", "BUXTON", "MATLOCK", "", "", ""}},
    {'E', "SOMERSET", Climate::Britain, {"BATH", "TAUNTON", "WELLS", "FROME", "", ""}},
    {'S', "SCOTLAND", Climate::Scotland, {"ABERDEEN", "DUNDEE", "INVERNESS", "OBAN", "STIRLING", "WICK"}},
    {'W', "WALES", Climate::Britain, {"CARDIFF", "SWANSEA", "WREXHAM", "BANGOR", "RHYL", "NEWPORT"}},
    {'I', "N IRELAND", Climate::Britain, {"BELFAST", "DERRY", "NEWRY", "ARMAGH", "OMAGH", "LARNE"}},
};

// The digit 0 here is the null character, not '0', and must never be put in a call; callOf draws a
// digit from 1 to 9 instead. The two rows named DL give that name a third of the German stations.
constexpr Area GermanAreas[] = {
    {0, "GERMANY", Climate::Germany, {"HAMBURG", "BREMEN", "KIEL", "LUBECK", "ROSTOCK", "EMDEN"}},
    {0, "BAVARIA", Climate::Germany, {"AUGSBURG", "PASSAU", "BAYREUTH", "WURZBURG", "REGENSBURG", ""}},
    {0, "SAXONY", Climate::Germany, {"DRESDEN", "LEIPZIG", "ZWICKAU", "GORLITZ", "", ""}},
    {0, "HESSE", Climate::Germany, {"KASSEL", "FULDA", "GIESSEN", "MARBURG", "", ""}},
    {0, "DL", Climate::Germany, {"BONN", "ESSEN", "AACHEN", "KOBLENZ", "TRIER", "MAINZ"}},
    {0, "DL", Climate::Germany, {"ULM", "JENA", "ERFURT", "FREIBURG", "WORMS", "KONSTANZ"}},
};

// The area name is the same in each row, so only the digit, the city and the climate tell the
// areas apart.
constexpr Area JapanAreas[] = {
    {'1', "JAPAN", Climate::JapanCentral, {"TOKYO", "YOKOHAMA", "CHIBA", "MITO", "KOFU", "UTSUNOMIYA"}},
    {'2', "JAPAN", Climate::JapanCentral, {"NAGOYA", "SHIZUOKA", "GIFU", "TSU", "HAMAMATSU", ""}},
    {'3', "JAPAN", Climate::JapanCentral, {"OSAKA", "KYOTO", "KOBE", "NARA", "OTSU", "WAKAYAMA"}},
    {'4', "JAPAN", Climate::JapanCentral, {"HIROSHIMA", "OKAYAMA", "TOTTORI", "MATSUE", "YAMAGUCHI", ""}},
    {'5', "JAPAN", Climate::JapanSouth, {"MATSUYAMA", "KOCHI", "TAKAMATSU", "TOKUSHIMA", "", ""}},
    {'6', "JAPAN", Climate::JapanSouth, {"FUKUOKA", "KUMAMOTO", "NAGASAKI", "OITA", "MIYAZAKI", "KAGOSHIMA"}},
    {'7', "JAPAN", Climate::JapanTohoku, {"SENDAI", "AOMORI", "AKITA", "MORIOKA", "YAMAGATA", ""}},
    {'8', "JAPAN", Climate::JapanNorth, {"SAPPORO", "HAKODATE", "OTARU", "KUSHIRO", "", ""}},
    {'9', "JAPAN", Climate::JapanCentral, {"KANAZAWA", "TOYAMA", "FUKUI", "", "", ""}},
    {'0', "JAPAN", Climate::JapanTohoku, {"NAGANO", "NIIGATA", "MATSUMOTO", "JOETSU", "", ""}},
};

constexpr Area AustraliaAreas[] = {
    {'2', "NSW", Climate::NewSouthWales, {"SYDNEY", "NEWCASTLE", "DUBBO", "ORANGE", "ALBURY", "GOULBURN"}},
    {'3', "VIC", Climate::Victoria, {"MELBOURNE", "GEELONG", "BENDIGO", "BALLARAT", "MILDURA", ""}},
    {'4', "QLD", Climate::Queensland, {"BRISBANE", "CAIRNS", "MACKAY", "TOWNSVILLE", "TOOWOOMBA", ""}},
    {'5', "SA", Climate::SouthAustralia, {"ADELAIDE", "WHYALLA", "MOUNT GAMBIER", "", "", ""}},
    {'6', "WA", Climate::WesternAustralia, {"PERTH", "BUNBURY", "BROOME", "ALBANY", "", ""}},
    {'7', "TAS", Climate::Tasmania, {"HOBART", "LAUNCESTON", "DEVONPORT", "BURNIE", "", ""}},
};

constexpr Area NewZealandAreas[] = {
    {'1', "NZ", Climate::NewZealandNorth, {"AUCKLAND", "HAMILTON", "WHANGAREI", "TAURANGA", "ROTORUA", ""}},
    {'2', "NZ", Climate::NewZealandCentral, {"WELLINGTON", "NAPIER", "GISBORNE", "NELSON", "MASTERTON", ""}},
    {'3', "NZ", Climate::NewZealandSouth, {"CHRISTCHURCH", "TIMARU", "ASHBURTON", "GREYMOUTH", "", ""}},
    {'4', "NZ", Climate::NewZealandSouth, {"DUNEDIN", "INVERCARGILL", "QUEENSTOWN", "OAMARU", "", ""}},
};

// Selects the branch of callOf that builds the call. It is kept apart from a country's index in
// Countries, so the table can be reordered without touching the switch; a new value needs a branch
// there.
enum class Rules { Us, Canada, Uk, Germany, Japan, Australia, NewZealand };

// What drawStation copies into a Station, along with the areas it may be placed in.
struct Country {
    Rules rules;
    NameKind names;
    // False only for the US. Miles are settled separately in drawStation, because the UK is metric
    // here and still tells distances in miles.
    bool metric;
    std::string_view currency;  // "$", or the code an operator writes after the sum
    // Points at one of the static tables above, and areaCount must be that table's length: indexes
    // are drawn below it and used unchecked.
    const Area* areas;
    std::size_t areaCount;
    std::size_t weight;  // how often a station is of this country
};

// Takes the area table by reference to an array, so that its length N is deduced and areaCount
// cannot fall out of step when rows are added or removed.
template <std::size_t N>
constexpr Country country(Rules rules, NameKind names, bool metric, std::string_view currency, const Area (&areas)[N],
                          std::size_t weight) {
    return Country{rules, names, metric, currency, areas, N, weight};
}

// The index of a row here is stored in Station::country and used again by drawCallOf. The weights
// add up to 16, so 6 in 16 stations are from the US and 1 in 16 from New Zealand. Index 0 is also
// the fallback for an index out of range.
constexpr Country Countries[] = {
    country(Rules::Us, NameKind::English, false, "$", UsAreas, 6),
    country(Rules::Canada, NameKind::English, true, "$", CanadaAreas, 2),
    country(Rules::Uk, NameKind::English, true, "GBP", UkAreas, 2),
    country(Rules::Germany, NameKind::German, true, "EUR", GermanAreas, 2),
    country(Rules::Japan, NameKind::Japanese, true, "YEN", JapanAreas, 2),
    country(Rules::Australia, NameKind::English, true, "$", AustraliaAreas, 1),
    country(Rules::NewZealand, NameKind::English, true, "$", NewZealandAreas, 1),
};

constexpr std::size_t CountryCount = sizeof Countries / sizeof Countries[0];

// Draws an index into Countries in proportion to the weights, by walking the table and taking off
// each weight passed. With a total of 16, a draw of 9 is not below 6 and becomes 3, is not below 2
// and becomes 1, and is then below 2 at index 2, the UK.
std::size_t drawCountry(Random& random) {
    std::size_t total = 0;
    for (const Country& c : Countries) total += c.weight;
    std::size_t draw = random.below(total);
    for (std::size_t at = 0; at < CountryCount; ++at) {
        if (draw < Countries[at].weight) return at;
        draw -= Countries[at].weight;
    }
    // Not reached while the draw is below the total; it gives the function a valid index on every
    // path.
    return 0;
}

char letter(Random& random) { return static_cast<char>('A' + random.below(26)); }

// Draws each letter on its own, so letters may repeat. A count of zero gives an empty string.
std::string letters(Random& random, int count) {
    std::string drawn;
    for (int at = 0; at < count; ++at) drawn += letter(random);
    return drawn;
}

// Every entry is equally likely, an empty one included, so this suits only full arrays; the
// cities, which may end in empty entries, go through drawCity.
template <std::size_t N>
std::string_view pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return items[random.below(N)];
}

// The prefix before the digit and the letters after it. US calls come as
// 1x2, 1x3, 2x1, 2x2 and 2x3 (letters before and after the digit); a
// 2x1 or 2x2 call starts with A (AA to AK), K, N or W, a 2x3 with K or W.
// The second letters H, L and P, and AH and AL, are the prefixes of Alaska,
// Hawaii, the Pacific and the Caribbean, where no station here lives.
char usSecondLetter(Random& random) {
    // The alphabet without H, L and P, 23 letters.
    static constexpr std::string_view Mainland = "ABCDEFGIJKMNOQRSTUVWXYZ";
    return Mainland[random.below(Mainland.size())];
}

// Makes the prefix of a 2x1 or 2x2 call. One time in four it drops `first` and starts with A,
// otherwise it keeps `first`; as usCall passes K, N or W with equal chance, the four first letters
// come out equally often.
std::string usTwoLetterPrefix(Random& random, const std::string& first) {
    // A to K without H. L is past the end of the range, so AH and AL cannot be drawn.
    static constexpr std::string_view AmateurA = "ABCDEFGIJK";
    if (random.chance(1, 4)) return std::string("A") + AmateurA[random.below(AmateurA.size())];
    return first + usSecondLetter(random);
}

// Picks one of the five forms with equal chance. The one-letter prefix is drawn first for every
// form: 1x2 and 1x3 use it as it is, 2x1 and 2x2 extend or replace it, and 2x3 discards it. With W
// drawn, case 2 in area 4 may give WB4 and one letter.
std::string usCall(Random& random, char areaDigit) {
    static constexpr std::array<std::string_view, 3> OneLetter = {"K", "N", "W"};
    std::string prefix(pickOf(random, OneLetter));
    int suffix = 3;
    switch (random.below(5)) {
        case 0: suffix = 2; break;
        case 1: suffix = 3; break;
        case 2:
            prefix = usTwoLetterPrefix(random, prefix);
            suffix = 1;
            break;
        case 3:
            prefix = usTwoLetterPrefix(random, prefix);
            suffix = 2;
            break;
        // Draws its first letter afresh, since the prefix drawn above may be N, which a 2x3 call
        // does not use. The suffix keeps its starting length of 3.
        default: {
            static constexpr std::array<std::string_view, 2> TwoByThree = {"K", "W"};
            prefix = std::string(pickOf(random, TwoByThree)) + usSecondLetter(random);
            break;
        }
    }
    return prefix + areaDigit + letters(random, suffix);
}

// Returns the prefix with its digit already added, unlike the other countries, whose digit callOf
// adds. For nation W with M and 6 drawn it gives MW6; for E no nation letter is added, so the same
// draw gives M6.
std::string ukPrefix(Random& random, char nation) {
    const bool fullM = random.chance(1, 3);
    std::string prefix = fullM ? "M" : "G";
    if (nation == 'S') prefix += "M";
    if (nation == 'W') prefix += "W";
    if (nation == 'I') prefix += "I";
    // Three of these six digits, 3, 6 and 7, are the ones drawStation limits to 25 W, so about
    // half the calls starting with M are limited.
    static constexpr std::array<char, 6> MDigits = {'0', '1', '3', '5', '6', '7'};
    // After G the digit runs from 0 to 8.
    const char d = fullM ? MDigits[random.below(MDigits.size())] : static_cast<char>('0' + random.below(9));
    return prefix + d;
}

// Builds a bare call with no portable mark. Each branch puts in exactly one digit, followed by
// letters only, and drawStation relies on this when it looks for the digit.
std::string callOf(Random& random, const Country& c, const Area& area) {
    static constexpr std::array<std::string_view, 8> GermanPrefixes = {"DL", "DK", "DJ", "DF", "DH", "DG", "DB", "DO"};
    static constexpr std::array<std::string_view, 6> JapanPrefixes = {"JA", "JH", "JR", "JE", "JF", "JG"};
    // Drawn before the switch whatever the country, though the US, the UK and Japan do not use it.
    const int shortOrLong = random.between(2, 3);
    switch (c.rules) {
        case Rules::Us: return usCall(random, area.digit);
        case Rules::Canada: {
            // The test for 9 comes first, so that area always gets VE; the others get VE or VA
            // with equal chance.
            std::string prefix = area.digit == '9' || random.chance(1, 2) ? "VE" : "VA";
            return prefix + area.digit + letters(random, shortOrLong);
        }
        case Rules::Uk: {
            // The area's digit field holds a nation letter here, so it goes to ukPrefix and is not
            // added to the call.
            const std::string prefix = ukPrefix(random, area.digit);
            return prefix + letters(random, 3);
        }
        case Rules::Germany: {
            const std::string prefix(pickOf(random, GermanPrefixes));
            const auto digit = static_cast<char>('1' + random.below(9));
            return prefix + digit + letters(random, shortOrLong);
        }
        case Rules::Japan: {
            const std::string prefix(pickOf(random, JapanPrefixes));
            return prefix + area.digit + letters(random, 3);
        }
        case Rules::Australia: return std::string("VK") + area.digit + letters(random, shortOrLong);
        case Rules::NewZealand: return std::string("ZL") + area.digit + letters(random, shortOrLong);
    }
    // Reached only by a value outside the enumerators; the empty result has no digit.
    return {};
}

// The reference points into the country's own table, which lets drawStation turn it back into an
// index by subtraction.
const Area& drawArea(Random& random, const Country& c) { return c.areas[random.below(c.areaCount)]; }

// Counts the cities up to the first empty entry and draws among those. BURLINGTON, RUTLAND and an
// empty entry count as 2, so the draw is 0 or 1. A gap in the middle of a row would hide the
// cities after it.
std::string_view drawCity(Random& random, const Area& area) {
    std::size_t count = 0;
    while (count < area.cities.size() && !area.cities[count].empty()) ++count;
    return area.cities[random.below(count)];
}

}  // namespace

// Places the station first and then makes its call, because the call depends on the area. The
// limits on power and the mobile flag come last, as they are read from the finished call.
Station drawStation(Random& random, bool portable) {
    const std::size_t country = drawCountry(random);
    const Country& c = Countries[country];
    // Drawn here as an index, not through drawArea, because the station keeps it for drawCallOf.
    const std::size_t areaIndex = random.below(c.areaCount);
    const Area& area = c.areas[areaIndex];
    Station station;
    station.country = country;
    station.areaIndex = areaIndex;
    station.miles = !c.metric || c.rules == Rules::Uk;
    station.city = std::string(drawCity(random, area));
    station.area = std::string(area.name);
    station.climate = area.climate;
    station.names = c.names;
    station.metric = c.metric;
    station.currency = std::string(c.currency);
    // A US station away from home keeps the call of its home area and signs
    // the area it is in after a `/`.
    if (portable && c.rules == Rules::Us && random.chance(1, 2)) {
        // Redraws until the digit differs, comparing digits and not rows: a station in MA whose
        // home came out as VT would otherwise sign /1 after a call with a 1 in it. The loop can
        // end because the US table has more than one digit.
        const Area* home = &drawArea(random, c);
        while (home->digit == area.digit) home = &drawArea(random, c);
        station.homeCall = callOf(random, c, *home);
        station.call = station.homeCall + "/" + area.digit;
        // Moves the index to the home area, so that calls of the club or family carry the home
        // digit. City, area and climate stay those of the place it sends from. The power and
        // mobile checks below are skipped, as a mark such as /4 matches none of them.
        station.areaIndex = static_cast<std::size_t>(home - c.areas);
        return station;
    }
    station.homeCall = callOf(random, c, area);
    station.call = station.homeCall;
    // Also taken by US stations that were not sent to another area above. The mark goes on the
    // signed call only, so homeCall stays bare.
    if (portable) {
        static constexpr std::array<std::string_view, 3> Marks = {"/P", "/M", "/QRP"};
        station.call += pickOf(random, Marks);
    }
    // A UK foundation licence (M3, M6, M7 and their nations' MM, MW, MI)
    // allows 25 W.
    const std::size_t digit = station.homeCall.find_first_of("0123456789");
    // The digit sits at index 1 in M3 and at index 2 in MW3, hence the search. It is made on
    // homeCall, which holds no mark.
    if (c.rules == Rules::Uk && station.homeCall[0] == 'M' &&
        (station.homeCall[digit] == '3' || station.homeCall[digit] == '6' || station.homeCall[digit] == '7'))
        station.mostWatts = 25;
    // Comes after the licence check so that /QRP wins: an M3 station signing /QRP ends at 5 W, not
    // 25. The size test keeps the subtraction from wrapping below zero.
    if (station.call.size() > 4 && station.call.compare(station.call.size() - 4, 4, "/QRP") == 0) station.mostWatts = 5;
    // Compares the last two characters, slash included, so a call that merely ends in M is not
    // taken for mobile.
    station.mobile = station.call.size() > 2 && station.call.compare(station.call.size() - 2, 2, "/M") == 0;
    return station;
}

// Draws country and area by the same chances as drawStation, but skips the city, the marks and the
// rest of the Station.
std::string drawCall(Random& random) {
    const Country& c = Countries[drawCountry(random)];
    return callOf(random, c, drawArea(random, c));
}

// Only the country and home area are fixed; prefix and suffix are drawn anew, so an English
// station may get a G or an M call. An index out of range falls back to the first row, and a
// default Station gives a US call of area 1.
std::string drawCallOf(Random& random, const Station& station) {
    const Country& c = Countries[station.country < CountryCount ? station.country : 0];
    return callOf(random, c, c.areas[station.areaIndex < c.areaCount ? station.areaIndex : 0]);
}

}  // namespace plor::compose
