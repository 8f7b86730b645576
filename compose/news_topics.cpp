// The news a station tells after its profile: its times, its age and
// years licensed, its trade, key, club, email and family, conditions and
// the forecast, and the stories, skeds and stations heard that a long QSO
// comes back to.
#include <algorithm>
#include <optional>

#include "compose/topic_functions.hpp"

namespace plor::compose::topic {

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
            t.over.tell("qrt", op.index, "When does " + op.role + " go QRT?", time);
            op.toldQrt = true;
            break;
        case 2:
            t.over.say("QRV DAILY @ " + time);
            t.over.tell("daily", op.index, "At what time is " + op.role + " on the air daily?", time);
            break;
        case 3:
            t.over.say("SKED @ " + time);
            t.over.tell("sked", op.index, "At what time is the sked of " + op.role + "?", time);
            ++t.over.skeds;
            break;
        default:
            t.over.say("ON AGN @ " + time);
            t.over.tell("onagain", op.index, "When is " + op.role + " on the air again?", time);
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
    t.over.tell("age", op.index, "How old is the operator at " + op.role + "?", age);
    return true;
}

bool tellLicensed(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    // The first call is a call from outside the QSO: one an over.
    if (r.chance(1, 2) || !t.over.mayNameCall()) {
        const std::string years = number(op.yearsLicensed);
        static constexpr std::array<std::string_view, 3> Forms = {"HAM FER", "LICENSED", "BEEN A HAM"};
        t.over.say(pickOf(r, Forms) + " " + years + " YRS");
        t.over.tell("licensed", op.index, "For how many years has the operator at " + op.role + " been licensed?",
                    years);
        return true;
    }
    const std::string year = number(ThisYear - op.yearsLicensed);
    static constexpr std::array<std::string_view, 3> Forms = {"FIRST LIC AS", "LIC AS", "FIRST CALL WAS"};
    const std::string form = pickOf(r, Forms);
    t.over.say(form + " " + t.over.nameCall(drawCallOf(r, op.station)) + " IN " + year);
    t.over.tell("licensed", op.index, "In what year was the operator at " + op.role + " first licensed?", year);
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
        t.over.tell("trade", op.index, "What does the operator at " + op.role + " do?", "STUDENT");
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
    t.over.tell("trade", op.index, "What is the trade of the operator at " + op.role + "?", trade);
    return true;
}

bool tellKey(Telling& t) {
    const Operator& op = t.op;
    if (!t.over.mayNameCall()) return false;
    // The call first: a key is one of a few words that many texts share.
    const std::string key = pickOf(t.random, Keys);
    const std::string a = key == "PADDLES" ? "" : article(key);
    const std::string call = t.over.nameCall(drawCallOf(t.random, op.station));
    if (t.random.chance(1, 2))
        t.over.say(call + " SOLD ME " + a + key);
    else
        t.over.say(call + " MADE MY " + key);
    t.over.tell("key", op.index, "What does the operator at " + op.role + " send with?", key);
    return true;
}

bool tellClub(Telling& t) {
    const Operator& op = t.op;
    if (!t.over.mayNameCall()) return false;
    const std::string call = t.over.nameCall(drawCallOf(t.random, op.station));
    switch (t.random.below(3)) {
        case 0:
            t.over.say("CLUB CALL IS " + call);
            t.over.tell("club", op.index, "What is the call of the club of " + op.role + "?", call);
            break;
        case 1:
            t.over.say("CLUB STN IS " + call);
            t.over.tell("club", op.index, "What is the call of the club of " + op.role + "?", call);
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
    static constexpr std::array<std::string_view, 4> Forms = {"EMAIL", "EMAIL IS", "MY EMAIL", "QSL VIA EMAIL"};
    t.over.say(pickOf(r, Forms) + " " + address);
    t.over.tell("email", op.index, "What is the email address of " + op.role + "?", address);
    return true;
}

bool tellRelative(Telling& t) {
    const Operator& op = t.op;
    if (!t.over.mayNameCall()) return false;
    const std::string call = t.over.nameCall(drawCallOf(t.random, op.station));
    if (t.random.chance(1, 2))
        t.over.say("MY " + op.relative + " IS " + call);
    else
        t.over.say("MY " + op.relative + " " + call + " SAYS HI");
    t.over.tell("relative", op.index,
                "What is the call of the " + lower(op.relative) + " of the operator at " + op.role + "?", call);
    return true;
}

bool tellCondx(Telling& t) {
    Random& r = t.random;
    static constexpr std::array<std::string_view, 8> Conditions = {"GOOD",   "POOR", "FB",   "NOISY",
                                                                   "BETTER", "WEAK", "OPEN", "FADING"};
    const std::string where = band(r);
    const std::string flux = "SFI " + number(r.between(65, 260));
    const std::string condition = pickOf(r, Conditions);
    // Numbers at both ends, around the words that many texts share.
    const int k = r.between(0, 7);
    const int a = r.between(2, 40);
    const std::string index = "A " + number(a) + ", K " + number(k);
    if (r.chance(1, 2))
        t.over.say(flux + ", " + where + " " + condition + ", " + index);
    else
        t.over.say(where + " " + condition + ", " + flux + ", " + index);
    return true;
}

// A forecast for a day of the same month, a few degrees from today's, with
// weather that fits it; its temperature only in an over that has none.
bool tellForecast(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    static constexpr std::array<std::string_view, 9> Days = {"TMW", "SAT", "SUN", "MON",   "TUE",
                                                             "WED", "THU", "FRI", "TONITE"};
    const int celsius = op.forecastCelsius;
    const std::string& weather = op.forecastWeather;
    const std::string day = pickOf(r, Days);
    t.over.mention("weather", op.index, weather);
    if (t.over.temperatures > 0) {
        t.over.say("FCST " + weather + " " + day);
        return true;
    }
    const std::string temperature = writtenTemperature(celsius, !op.station.metric);
    // A temperature at one end.
    if (r.chance(1, 2))
        t.over.say("FCST " + weather + " " + day + ", " + temperature);
    else
        t.over.say(temperature + " ES " + weather + " " + day);
    ++t.over.temperatures;
    t.over.mention("temperature", op.index, temperature);
    return true;
}

// A station worked or heard lately: a call no other text has, at most a
// few words from either end.
bool tellStory(Telling& t) {
    Random& r = t.random;
    if (!t.over.mayNameCall()) return false;
    const std::string call = t.over.nameCall(drawCall(r));
    const std::string verb = pickOf(r, Worked);
    if (r.chance(1, 2))
        t.over.say(verb + " " + call + " ON " + band(r));
    else
        t.over.say(pickOf(r, WhenLately) + " " + verb + " " + call);
    return true;
}

// A grid square, as operators chase them: two letters A to R, two digits.
std::string gridSquare(Random& r) {
    std::string grid;
    grid += static_cast<char>('A' + r.below(18));
    grid += static_cast<char>('A' + r.below(18));
    grid += static_cast<char>('0' + r.below(10));
    grid += static_cast<char>('0' + r.below(10));
    return grid;
}

// What the station did on the bands, and no call, so that a long QSO can
// go on when its over has named the one call it may. Grid squares, counts
// and times keep two texts from sharing the sentence as a call would; each
// form ends with a grid, as two of them may follow each other.
bool tellActivity(Telling& t) {
    Random& r = t.random;
    // Each form once an over, so that no two of its sentences open alike.
    std::vector<int> unused;
    for (int form = 0; form < 4; ++form)
        if ((t.over.activities & (1U << form)) == 0) unused.push_back(form);
    if (unused.empty()) return false;
    const int form = r.pick(unused);
    t.over.activities |= 1U << form;
    const std::string first = gridSquare(r);
    const std::string second = gridSquare(r);
    const std::string where = band(r);
    switch (form) {
        case 0: {
            const std::string count = number(r.between(1000, 9999));
            t.over.say("QSO NR " + count + " ON " + where + " WAS " + first);
            break;
        }
        case 1: t.over.say("WORKED " + first + " ON " + where + " ES " + second); break;
        case 2: t.over.say("NEW GRIDS " + first + " ES " + second); break;
        default: t.over.say("ON " + where + " HEARD " + first + " ES " + second); break;
    }
    return true;
}

bool tellSked(Telling& t) {
    Random& r = t.random;
    if (t.over.skeds >= 2 || !t.over.mayNameCall()) return false;
    const std::string call = t.over.nameCall(drawCall(r));
    const std::string where = band(r);
    const std::optional<int> when = laterTime(r, t.op);
    if (!when) return false;
    const std::string time = writtenTime(*when);
    if (r.chance(1, 2))
        t.over.say("SKED WITH " + call + " ON " + where + " @ " + time);
    else
        t.over.say("MEET " + call + " ON " + where + " @ " + time);
    t.over.mention("sked", t.op.index, time);
    ++t.over.skeds;
    return true;
}

// Another station heard on the air, or about to be: its time is later
// than now, but not the sender's own.
bool tellSpot(Telling& t) {
    Random& r = t.random;
    if (!t.over.mayNameCall()) return false;
    const std::string call = t.over.nameCall(drawCall(r));
    Operator heard = t.op;
    const std::optional<int> when = laterTime(r, heard);
    if (when && r.chance(1, 2))
        t.over.say(call + " QRV @ " + writtenTime(*when));
    else
        t.over.say("SPOTTED " + call + " ON " + band(r));
    return true;
}

}  // namespace plor::compose::topic
