// The topics, one function each. A function says one sentence of its
// station, in one of several forms, with the calls and numbers near its
// ends, where the words of the next sentence begin, so that two texts
// seldom share a run of 25 slots.
#include "compose/topics.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "compose/word_lists.hpp"

namespace plor::compose {
namespace {

std::string number(int value) { return std::to_string(value); }

template <std::size_t N>
std::string pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return std::string(items[random.below(N)]);
}

std::string article(std::string_view word) {
    const char first = word.empty() ? 'X' : word[0];
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
    return vowel ? "AN " : "A ";
}

std::string band(Random& random) { return pickOf(random, Bands) + " M"; }

bool tellRst(Telling& t) {
    static constexpr std::array<std::string_view, 6> Forms = {"UR RST", "RST", "UR RST IS",
                                                              "UR SIGS", "UR", "UR SIG"};
    const Operator& op = t.op;
    t.over.say(pickOf(t.random, Forms) + " " + op.rst);
    t.over.tell("rst", op.index, "RST " + op.role + " gives", op.rst);
    return true;
}

bool tellName(Telling& t) {
    static constexpr std::array<std::string_view, 6> Forms = {"NAME", "NAME IS", "OP",
                                                              "NAME HR", "OP HR IS", "MY NAME IS"};
    const Operator& op = t.op;
    t.over.say(pickOf(t.random, Forms) + " " + op.name);
    if (t.random.chance(1, 3)) t.over.say(op.name);
    t.over.tell("name", op.index, "Name of the operator of " + op.role, op.name);
    return true;
}

bool tellQth(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    static constexpr std::array<std::string_view, 7> Forms = {"QTH", "QTH IS", "QTH NR", "QTH HR",
                                                              "QTH HR IS", "MY QTH IS", "QTH IN"};
    // A city far from home is told with its state or country, which a
    // neighbour may leave out.
    const std::string place = r.chance(3, 4) ? op.station.city + ", " + op.station.area : op.station.city;
    static constexpr std::array<std::string_view, 8> Directions = {"N", "S", "E", "W",
                                                                   "NE", "NW", "SE", "SW"};
    // Mostly with a distance: a city is one of a few hundred, and the
    // words around it are few.
    // A city near which the station lives is told alone, so that the
    // distance stands near the end of the sentence.
    std::string told = place;
    if (r.chance(2, 3)) {
        const std::string distance = number(r.between(2, 40));
        told = op.station.city;
        t.over.say("QTH " + distance + (op.station.metric ? " KM " : " MI ") + pickOf(r, Directions) +
                   " OF " + told);
    } else {
        t.over.say(pickOf(r, Forms) + " " + place);
    }
    t.over.tell("qth", op.index, "QTH of " + op.role, told);
    return true;
}

bool tellRig(Telling& t) {
    const Operator& op = t.op;
    // Power is written after `@`, as hams write it.
    switch (t.random.below(6)) {
    case 0: t.over.say("RIG " + op.rig + " @ " + op.power); break;
    case 1: t.over.say("RIG IS " + article(op.rig) + op.rig + " @ " + op.power); break;
    case 2: t.over.say("RIG HR " + op.rig + " @ " + op.power); break;
    case 3: t.over.say("RUNNING " + article(op.rig) + op.rig + " @ " + op.power); break;
    case 4: t.over.say("TX " + op.rig + " @ " + op.power); break;
    default: t.over.say("HR " + op.rig + " @ " + op.power); break;
    }
    t.over.tell("rig", op.index, "Rig of " + op.role, op.rig);
    t.over.tell("power", op.index, "Power of " + op.role, op.power);
    return true;
}

bool tellAntenna(Telling& t) {
    const Operator& op = t.op;
    // Mostly with its height: an antenna is one of a few words that many
    // texts share.
    switch (t.random.below(5)) {
    case 0: t.over.say("ANT " + op.height + " " + op.antenna); break;
    case 1: t.over.say("ANT " + op.antenna + " UP " + op.height); break;
    case 2: t.over.say("ANT " + op.antenna + " @ " + op.height); break;
    case 3: t.over.say("ANT HR " + op.height + " UP, " + article(op.antenna) + op.antenna); break;
    default: t.over.say("ANT IS " + op.antenna + " AT " + op.height); break;
    }
    t.over.tell("antenna", op.index, "Antenna of " + op.role, op.antenna);
    return true;
}

bool tellWeather(Telling& t) {
    const Operator& op = t.op;
    if (t.over.temperatures > 0) return false;
    switch (t.random.below(7)) {
    case 0: t.over.say("WX " + op.weather + ", " + op.temperature); break;
    case 1: t.over.say("WX " + op.temperature + ", " + op.weather); break;
    case 2: t.over.say("WX IS " + op.weather + " ES " + op.temperature); break;
    case 3: t.over.say("WX HR " + op.weather + ", " + op.temperature); break;
    case 4: t.over.say("TEMP " + op.temperature + ", WX " + op.weather); break;
    case 5: t.over.say(op.temperature + " HR ES " + op.weather); break;
    default: t.over.say("WX " + op.weather + " ES TEMP " + op.temperature); break;
    }
    ++t.over.temperatures;
    t.over.tell("weather", op.index, "Weather at " + op.role, op.weather);
    t.over.tell("temperature", op.index, "Temperature at " + op.role, op.temperature);
    return true;
}

bool tellPrice(Telling& t) {
    const Operator& op = t.op;
    const std::string& thing = op.purchase;
    switch (t.random.below(6)) {
    case 0: t.over.say(thing + " COST " + op.price); break;
    case 1: t.over.say(thing + " WAS " + op.price); break;
    case 2: t.over.say("GOT THE " + thing + " FER " + op.price); break;
    case 3: t.over.say("PAID " + op.price + " FER THE " + thing); break;
    case 4: t.over.say(thing + " WAS " + op.price + " USED"); break;
    default: t.over.say("NEW " + thing + " COST " + op.price); break;
    }
    t.over.tell("price", op.index, "Price of the " + lower(thing) + " of " + op.role, op.price);
    return true;
}

// A station that pays in another money still asks dollars for a direct
// QSL card's postage, as operators everywhere do: the text's `$`.
bool tellDollarQsl(Telling& t) {
    // Short, so that the fields of the sentences around it set it apart.
    const std::string dollars = "$" + number(t.random.between(1, 3));
    switch (t.random.below(3)) {
    case 0: t.over.say(dollars + " FER QSL"); break;
    case 1: t.over.say("QSL DIR " + dollars); break;
    default: t.over.say("QSL " + dollars); break;
    }
    return true;
}

// A time of the station: its QRT, when it is on daily, a sked, when it is
// on again; each after what it told before, and nothing after its QRT.
bool tellTime(Telling& t) {
    Operator& op = t.op;
    const std::size_t form = t.random.below(5);
    if (form == 3 && t.over.skeds >= 2) return false;
    const std::optional<int> when = laterTime(t.random, op);
    if (!when) return false;
    const std::string time = writtenTime(*when);
    switch (form) {
    case 0:
    case 1:
        t.over.say((form == 0 ? "QRT @ " : "MUST QRT @ ") + time);
        t.over.tell("qrt", op.index, "Time " + op.role + " goes QRT", time);
        op.toldQrt = true;
        break;
    case 2:
        t.over.say("QRV DAILY @ " + time);
        t.over.tell("daily", op.index, "Time " + op.role + " is on daily", time);
        break;
    case 3:
        t.over.say("SKED @ " + time);
        t.over.tell("sked", op.index, "Time of the sked of " + op.role, time);
        ++t.over.skeds;
        break;
    default:
        t.over.say("ON AGN @ " + time);
        t.over.tell("onagain", op.index, "Time " + op.role + " is on again", time);
        break;
    }
    return true;
}

bool tellAge(Telling& t) {
    const Operator& op = t.op;
    const std::string age = number(op.age);
    static constexpr std::array<std::string_view, 4> Forms = {"AGE", "AGE IS", "AGE HR", "I AM"};
    const std::string form = pickOf(t.random, Forms);
    const std::string years = form == "I AM" ? " YRS OLD" : t.random.chance(1, 2) ? " YRS" : "";
    t.over.say(form + " " + age + years);
    t.over.tell("age", op.index, "Age of the operator of " + op.role, age);
    return true;
}

bool tellLicensed(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    if (r.chance(1, 2)) {
        const std::string years = number(op.yearsLicensed);
        static constexpr std::array<std::string_view, 3> Forms = {"HAM FER", "LICENSED", "BEEN A HAM"};
        t.over.say(pickOf(r, Forms) + " " + years + " YRS");
        t.over.tell("licensed", op.index, "Years the operator of " + op.role + " has been a ham", years);
        return true;
    }
    const std::string year = number(ThisYear - op.yearsLicensed);
    static constexpr std::array<std::string_view, 3> Forms = {"FIRST LIC AS", "LIC AS", "FIRST CALL WAS"};
    const std::string form = pickOf(r, Forms);
    t.over.say(form + " " + drawCallOf(r, op.station) + " IN " + year);
    t.over.tell("licensed", op.index, "Year the operator of " + op.role + " was first licensed", year);
    return true;
}

// The trade fits the age: at school before 18, retired from 67, and
// perhaps from 58.
bool tellTrade(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    // The city at the end: a trade is one of a few words that many texts
    // share.
    const std::string& city = op.station.city;
    if (op.age < 18) {
        t.over.say((r.chance(1, 2) ? "I AM A STUDENT IN " : "STILL A STUDENT IN ") + city);
        t.over.tell("trade", op.index, "Trade of the operator of " + op.role, "STUDENT");
        return true;
    }
    const std::string trade = pickOf(r, Trades);
    const bool retired = op.age >= 67 || (op.age >= 58 && r.chance(1, 2));
    if (retired) {
        t.over.say((r.chance(1, 2) ? "RETIRED " : "NOW RETIRED ") + trade + " IN " + city);
    } else if (r.chance(1, 2)) {
        t.over.say("WORK AS " + article(trade) + trade + " IN " + city);
    } else {
        t.over.say("I AM " + article(trade) + trade + " IN " + city);
    }
    t.over.tell("trade", op.index, "Trade of the operator of " + op.role, trade);
    return true;
}

bool tellKey(Telling& t) {
    const Operator& op = t.op;
    // The call first: a key is one of a few words that many texts share.
    const std::string key = pickOf(t.random, Keys);
    const std::string a = key == "PADDLES" ? "" : article(key);
    const std::string call = drawCallOf(t.random, op.station);
    if (t.random.chance(1, 2)) t.over.say(call + " SOLD ME " + a + key);
    else t.over.say(call + " MADE MY " + key);
    t.over.tell("key", op.index, "Key of " + op.role, key);
    return true;
}

bool tellClub(Telling& t) {
    const Operator& op = t.op;
    const std::string call = drawCallOf(t.random, op.station);
    switch (t.random.below(3)) {
    case 0:
        t.over.say("CLUB CALL IS " + call);
        t.over.tell("club", op.index, "Club call of " + op.role, call);
        break;
    case 1:
        t.over.say("CLUB STN IS " + call);
        t.over.tell("club", op.index, "Club call of " + op.role, call);
        break;
    default: t.over.say("MY ELMER WAS " + call); break;
    }
    return true;
}

bool tellEmail(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    static constexpr std::array<std::string_view, 4> Ends = {".NET", ".ORG", ".COM", ".INFO"};
    const std::string& home = op.station.homeCall;
    const std::string user = r.chance(1, 2) ? op.name : op.name + "." + home;
    const std::string host = r.chance(1, 2) ? home : "QSL." + home;
    const std::string address = user + "@" + host + pickOf(r, Ends);
    static constexpr std::array<std::string_view, 4> Forms = {"EMAIL", "EMAIL IS", "MY EMAIL",
                                                              "QSL VIA EMAIL"};
    t.over.say(pickOf(r, Forms) + " " + address);
    t.over.tell("email", op.index, "Email of the operator of " + op.role, address);
    return true;
}

bool tellRelative(Telling& t) {
    const Operator& op = t.op;
    const std::string call = drawCallOf(t.random, op.station);
    if (t.random.chance(1, 2)) t.over.say("MY " + op.relative + " IS " + call);
    else t.over.say("MY " + op.relative + " " + call + " SAYS HI");
    t.over.tell("relative", op.index, "Call of the " + lower(op.relative) + " of the operator of " + op.role,
                call);
    return true;
}

bool tellCondx(Telling& t) {
    Random& r = t.random;
    static constexpr std::array<std::string_view, 8> Conditions = {
        "GOOD", "POOR", "FB", "NOISY", "BETTER", "WEAK", "OPEN", "FADING"};
    const std::string where = band(r);
    const std::string flux = "SFI " + number(r.between(65, 260));
    const std::string condition = pickOf(r, Conditions);
    // Numbers at both ends, around the words that many texts share.
    const int k = r.between(0, 7);
    const int a = r.between(2, 40);
    const std::string index = "A " + number(a) + ", K " + number(k);
    if (r.chance(1, 2)) t.over.say(flux + ", " + where + " " + condition + ", " + index);
    else t.over.say(where + " " + condition + ", " + flux + ", " + index);
    return true;
}

// A forecast for a day of the same month, a few degrees from today's, with
// weather that fits it; its temperature only in an over that has none.
bool tellForecast(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    static constexpr std::array<std::string_view, 9> Days = {"TMW", "SAT", "SUN", "MON", "TUE",
                                                             "WED", "THU", "FRI", "TONITE"};
    const int least = std::max(op.month.least, op.celsius - 5);
    const int most = std::min(op.month.most, op.celsius + 5);
    const int celsius = r.between(least, most);
    const std::string weather = drawWeather(r, celsius);
    const std::string day = pickOf(r, Days);
    t.over.mention("weather", op.index, weather);
    if (t.over.temperatures > 0) {
        t.over.say("FCST " + weather + " " + day);
        return true;
    }
    const std::string temperature = writtenTemperature(celsius, !op.station.metric);
    // A temperature at one end.
    if (r.chance(1, 2)) t.over.say("FCST " + weather + " " + day + ", " + temperature);
    else t.over.say(temperature + " ES " + weather + " " + day);
    ++t.over.temperatures;
    t.over.mention("temperature", op.index, temperature);
    return true;
}

// A station worked or heard lately: a call no other text has, at most a
// few words from either end.
bool tellStory(Telling& t) {
    Random& r = t.random;
    const std::string call = drawCall(r);
    const std::string verb = pickOf(r, Worked);
    switch (r.below(3)) {
    case 0: t.over.say(verb + " " + call + " ON " + band(r)); break;
    case 1: t.over.say(pickOf(r, WhenLately) + " " + verb + " " + call); break;
    default: {
        const std::string other = drawCall(r);
        t.over.say(verb + " " + call + " ES " + other);
        break;
    }
    }
    return true;
}

bool tellSked(Telling& t) {
    Random& r = t.random;
    if (t.over.skeds >= 2) return false;
    const std::string call = drawCall(r);
    const std::string where = band(r);
    const std::optional<int> when = laterTime(r, t.op);
    if (!when) return false;
    const std::string time = writtenTime(*when);
    if (r.chance(1, 2)) t.over.say("SKED WITH " + call + " ON " + where + " @ " + time);
    else t.over.say("MEET " + call + " ON " + where + " @ " + time);
    t.over.mention("sked", t.op.index, time);
    ++t.over.skeds;
    return true;
}

// Another station heard on the air, or about to be: its time is later
// than now, but not the sender's own.
bool tellSpot(Telling& t) {
    Random& r = t.random;
    const std::string call = drawCall(r);
    Operator heard = t.op;
    const std::optional<int> when = laterTime(r, heard);
    if (when && r.chance(1, 2)) t.over.say(call + " QRV @ " + writtenTime(*when));
    else t.over.say("SPOTTED " + call + " ON " + band(r));
    return true;
}

using TopicFunction = bool (*)(Telling&);

struct TopicRow {
    Topic topic;
    TopicFunction tell;
};

constexpr TopicRow Topics[] = {
    {Topic::Rst, tellRst},           {Topic::Name, tellName},         {Topic::Qth, tellQth},
    {Topic::Rig, tellRig},           {Topic::Antenna, tellAntenna},   {Topic::Weather, tellWeather},
    {Topic::Price, tellPrice},       {Topic::DollarQsl, tellDollarQsl}, {Topic::Time, tellTime},
    {Topic::Age, tellAge},           {Topic::Licensed, tellLicensed}, {Topic::Trade, tellTrade},
    {Topic::Key, tellKey},           {Topic::Email, tellEmail},       {Topic::Relative, tellRelative},
    {Topic::Club, tellClub},         {Topic::Condx, tellCondx},       {Topic::Forecast, tellForecast},
    {Topic::Story, tellStory},       {Topic::Sked, tellSked},         {Topic::Spot, tellSpot},
};

}  // namespace

void Over::say(std::string_view phrase) {
    const std::string written = style != nullptr ? inStyle(phrase, *style) : std::string(phrase);
    if (!text.empty()) text += ' ';
    text += written;
    slots += slotsOf(written);
}

void Over::endSentence(Random& random) {
    if (random.chance(1, 2)) {
        text += '.';
        slots += 2;
    } else {
        say("<BT>");
    }
}

void Over::tell(const std::string& kind, int station, std::string question, std::string answer) {
    mention(kind, station, answer);
    facts.push_back({std::move(question), std::move(answer), kind, station});
}

void Over::mention(const std::string& kind, int station, const std::string& value) {
    mentions.push_back({kind, station, value});
}

bool tellTopic(Topic topic, Telling& telling) {
    for (const TopicRow& row : Topics) {
        if (row.topic != topic) continue;
        if (!row.tell(telling)) return false;
        telling.over.endSentence(telling.random);
        return true;
    }
    return false;
}

std::string lower(std::string_view word) {
    std::string folded(word);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace plor::compose
