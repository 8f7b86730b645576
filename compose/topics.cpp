// The topics, one function each. A function says one sentence of its
// station, in one of several forms, with the calls and numbers near its
// ends, where the words of the next sentence begin, so that two texts
// seldom share a run of 25 slots.
#include "compose/topics.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "compose/topic_functions.hpp"

namespace plor::compose {
namespace {

using namespace topic;

bool tellRst(Telling& t) {
    static constexpr std::array<std::string_view, 6> Forms = {"UR RST", "RST", "UR RST IS", "UR SIGS", "UR", "UR SIG"};
    const Operator& op = t.op;
    t.over.say(pickOf(t.random, Forms) + " " + op.rst);
    t.over.tell("rst", op.index, "What report does " + op.role + " give?", op.rst);
    return true;
}

bool tellName(Telling& t) {
    static constexpr std::array<std::string_view, 6> Forms = {"NAME",    "NAME IS",  "OP",
                                                              "NAME HR", "OP HR IS", "MY NAME IS"};
    const Operator& op = t.op;
    t.over.say(pickOf(t.random, Forms) + " " + op.name);
    if (t.random.chance(1, 3)) t.over.say(op.name);
    t.over.tell("name", op.index, "What is the name of the operator at " + op.role + "?", op.name);
    return true;
}

bool tellQth(Telling& t) {
    Random& r = t.random;
    const Operator& op = t.op;
    static constexpr std::array<std::string_view, 7> Forms = {"QTH",       "QTH IS",    "QTH NR", "QTH HR",
                                                              "QTH HR IS", "MY QTH IS", "QTH IN"};
    // A city far from home is told with its state or country, which a
    // neighbour may leave out.
    const std::string place = r.chance(3, 4) ? op.station.city + ", " + op.station.area : op.station.city;
    static constexpr std::array<std::string_view, 8> Directions = {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
    // Mostly with a distance: a city is one of a few hundred, and the
    // words around it are few.
    // A city near which the station lives is told alone, so that the
    // distance stands near the end of the sentence.
    // The QTH as sent: an offset whole, or the place.
    std::string told = place;
    // A place of many letters is told with its distance: its words alone
    // would be a minute of copy that another text may share.
    const bool longPlace = place.size() > 12;
    if (r.chance(2, 3) || longPlace) {
        const std::string distance = number(r.between(2, 40));
        told = distance + (op.station.miles ? " MI " : " KM ") + pickOf(r, Directions) + " OF " + op.station.city;
        t.over.say("QTH " + told);
    } else {
        t.over.say(pickOf(r, Forms) + " " + place);
    }
    t.over.tell("qth", op.index, "Where is " + op.role + "?", told);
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
    t.over.tell("rig", op.index, "What rig does " + op.role + " run?", op.rig);
    t.over.tell("power", op.index, "What power does " + op.role + " run?", op.power);
    return true;
}

bool tellAntenna(Telling& t) {
    const Operator& op = t.op;
    // Mostly with its height: an antenna is one of a few words that many
    // texts share.
    // A mobile's antenna is on the car: no height, the band it is cut for.
    if (op.station.mobile) {
        const bool plain = t.random.chance(1, 2);
        t.over.say((plain ? "ANT " : "ANT IS " + article(op.antenna)) + op.antenna + " FER " + band(t.random));
        t.over.tell("antenna", op.index, "What antenna does " + op.role + " use?", op.antenna);
        return true;
    }
    switch (t.random.below(5)) {
        case 0: t.over.say("ANT " + op.height + " " + op.antenna); break;
        case 1: t.over.say("ANT " + op.antenna + " UP " + op.height); break;
        case 2: t.over.say("ANT " + op.antenna + " @ " + op.height); break;
        case 3: t.over.say("ANT HR " + op.height + " UP, " + article(op.antenna) + op.antenna); break;
        default: t.over.say("ANT IS " + op.antenna + " AT " + op.height); break;
    }
    t.over.tell("antenna", op.index, "What antenna does " + op.role + " use?", op.antenna);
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
    t.over.tell("weather", op.index, "What is the weather at " + op.role + "?", op.weather);
    t.over.tell("temperature", op.index, "What temperature does " + op.role + " give?", op.temperature);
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
    // The thing as an examiner names it.
    const std::string named = thing == "ANT" ? "antenna" : thing == "AMP" ? "amplifier" : lower(thing);
    t.over.tell("price", op.index, "What did the " + named + " of " + op.role + " cost?", op.price);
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

using TopicFunction = bool (*)(Telling&);

struct TopicRow {
    Topic topic;
    TopicFunction tell;
};

constexpr TopicRow Topics[] = {
    {Topic::Rst, tellRst},           {Topic::Name, tellName},           {Topic::Qth, tellQth},
    {Topic::Rig, tellRig},           {Topic::Antenna, tellAntenna},     {Topic::Weather, tellWeather},
    {Topic::Price, tellPrice},       {Topic::DollarQsl, tellDollarQsl}, {Topic::Time, tellTime},
    {Topic::Age, tellAge},           {Topic::Licensed, tellLicensed},   {Topic::Trade, tellTrade},
    {Topic::Key, tellKey},           {Topic::Email, tellEmail},         {Topic::Relative, tellRelative},
    {Topic::Club, tellClub},         {Topic::Condx, tellCondx},         {Topic::Forecast, tellForecast},
    {Topic::Story, tellStory},       {Topic::Sked, tellSked},           {Topic::Spot, tellSpot},
    {Topic::Activity, tellActivity},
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
