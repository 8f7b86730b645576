// The QSO, over by over. Every sentence has several forms and takes its
// fields (calls, names, places, numbers) from the stations drawn, and the
// fixed words between two fields are few, so that two texts seldom share a
// run of 25 slots; the calls and numbers stand near the ends of sentences,
// where the words of the next one begin. The length is met by drawing the
// last over's news and close until they end on it, and full stops left
// out; the letters and digits that chance left out go into the free
// characters of the calls, the rigs and the prices.
#include "compose/qso.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "compose/call_sign.hpp"
#include "compose/word_lists.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {

SlotCount slotsOf(std::string_view text) {
    SlotCount slots = 0;
    for (char c : text) slots += sentWidth(static_cast<unsigned char>(c));
    return slots;
}

namespace {

std::string number(int value) { return std::to_string(value); }

template <std::size_t N>
std::string pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return std::string(items[random.below(N)]);
}

// A word of a text, or part of one between marks: a call in an address,
// a number before a full stop. Tokens are bounded by anything but a
// letter or a digit.
bool isTokenCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

template <class Each>
void forEachToken(const std::string& text, const std::string& token, Each each) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        const std::size_t end = at + token.size();
        const bool starts = at == 0 || !isTokenCharacter(text[at - 1]) || !isTokenCharacter(token[0]);
        const bool ends = end == text.size() || !isTokenCharacter(text[end]);
        if (starts && ends) each(at);
    }
}

bool containsToken(const std::string& text, const std::string& token) {
    bool found = false;
    forEachToken(text, token, [&](std::size_t) { found = true; });
    return found;
}

void blankToken(std::string& text, const std::string& token) {
    forEachToken(text, token, [&](std::size_t at) { text.replace(at, token.size(), token.size(), ' '); });
}

// The token and its replacement have the same length.
void replaceToken(std::string& text, const std::string& token, const std::string& now) {
    forEachToken(text, token, [&](std::size_t at) { text.replace(at, token.size(), now); });
}

// How an operator writes the common words: each has its habits, kept
// through the QSO.
struct Style {
    std::string here = "HR";
    std::string also = "ES";
    std::string forWord = "FER";
    std::string your = "UR";
    std::string thanks = "TNX";
};

Style drawStyle(Random& random) {
    Style style;
    if (random.chance(1, 4)) style.here = "HERE";
    if (random.chance(1, 4)) style.also = "AND";
    if (random.chance(1, 3)) style.forWord = "FOR";
    if (random.chance(1, 4)) style.your = "YOUR";
    static constexpr std::array<std::string_view, 4> Thanks = {"TNX", "TNX", "TKS", "THANKS"};
    style.thanks = pickOf(random, Thanks);
    return style;
}

// The phrase with the common words as the operator writes them.
std::string inStyle(std::string_view phrase, const Style& style) {
    std::string written;
    std::size_t at = 0;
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

// One of the two stations and everything its operator tells.
struct Operator {
    Station station;
    std::string role;  // "first station" or "second station", as the quiz names it
    std::string name;
    std::string rst;   // the report this station gives the other
    std::string rig;
    std::string power;
    std::string antenna;
    std::string height;
    std::string weather;
    std::string temperature;
    std::string purchase;
    std::string price;
    std::string time;
    Style style;
};

std::string drawName(Random& random, NameKind kind) {
    switch (kind) {
    case NameKind::German: return pickOf(random, GermanNames);
    case NameKind::Japanese: return pickOf(random, JapaneseNames);
    case NameKind::English: break;
    }
    return pickOf(random, EnglishNames);
}

// A report as it is given by ear: readability 3 to 5, strength 3 to 9,
// tone 7 to 9.
std::string drawRst(Random& random) {
    // One draw a statement: the order in which the operands of + are
    // evaluated is the compiler's choice, and the text must not depend on it.
    const int readability = random.between(3, 5);
    const int strength = random.between(3, 9);
    const int tone = random.between(7, 9);
    return number(readability) + number(strength) + number(tone);
}

// Hours and minutes in UTC, as a QSO writes them: 0715Z.
std::string drawTime(Random& random) {
    const int hour = random.between(0, 23);
    const int minute = random.between(0, 59);
    std::string time;
    time += static_cast<char>('0' + hour / 10);
    time += static_cast<char>('0' + hour % 10);
    time += static_cast<char>('0' + minute / 10);
    time += static_cast<char>('0' + minute % 10);
    return time + "Z";
}

std::string drawTemperature(Random& random, bool metric, bool cold) {
    if (metric) return number(cold ? random.between(-25, 1) : random.between(2, 38)) + " C";
    return number(cold ? random.between(-15, 33) : random.between(34, 104)) + " F";
}

std::string drawHeight(Random& random, bool metric) {
    return metric ? number(random.between(4, 30)) + " M" : number(random.between(12, 99)) + " FT";
}

std::string drawPower(Random& random) {
    static constexpr std::array<int, 24> Watts = {1,  2,  3,  4,  5,   8,   10,  12,
                                                  15, 20, 25, 30, 40,  50,  60,  75,
                                                  80, 90, 100, 120, 150, 200, 400, 500};
    return number(Watts[random.below(Watts.size())]) + " W";
}

Operator drawOperator(Random& random, bool portable, std::string role) {
    Operator op;
    op.station = drawStation(random, portable);
    op.role = std::move(role);
    op.name = drawName(random, op.station.names);
    op.rst = drawRst(random);
    const std::string series = pickOf(random, RigSeries);
    op.rig = series + "-" + number(random.chance(1, 3) ? random.between(100, 999) : random.between(1, 99));
    op.power = drawPower(random);
    op.antenna = pickOf(random, Antennas);
    op.height = drawHeight(random, op.station.metric);
    const bool cold = random.chance(1, 3);
    op.weather = cold ? pickOf(random, ColdWeather) : pickOf(random, MildWeather);
    op.temperature = drawTemperature(random, op.station.metric, cold);
    op.purchase = pickOf(random, Purchases);
    op.price = "$" + number(random.chance(1, 2) ? random.between(10, 99) : random.between(100, 999));
    op.time = drawTime(random);
    op.style = drawStyle(random);
    return op;
}

std::string lower(std::string_view word) {
    std::string folded(word);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string article(std::string_view word) {
    const char first = word.empty() ? 'X' : word[0];
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
    return vowel ? "AN " : "A ";
}

// An over as it is written: its words, its slots, the facts it gives.
struct Over {
    std::string text;
    SlotCount slots = 0;
    std::vector<Fact> facts;
    const Style* style = nullptr;  // the sender's

    void say(std::string_view phrase) {
        const std::string written = style != nullptr ? inStyle(phrase, *style) : std::string(phrase);
        if (!text.empty()) text += ' ';
        text += written;
        slots += slotsOf(written);
    }
    void tell(std::string question, std::string answer) {
        facts.push_back({std::move(question), std::move(answer)});
    }
};

// What a sentence says about the station that sends it: one of the topics.
enum class Topic {
    Rst, Name, Qth, Rig, Antenna, Weather, Price,                  // the first over of each station
    Time, Age, Licensed, Trade, Key, Email, Relative, Club, Condx, Forecast,  // once each, later
    Story, Sked, Spot,                                             // as often as the QSO lasts
};

constexpr std::array<Topic, 6> ProfileTopics = {Topic::Name,    Topic::Qth,     Topic::Rig,
                                                Topic::Antenna, Topic::Weather, Topic::Price};
constexpr std::array<Topic, 10> OnceTopics = {Topic::Time,     Topic::Age,   Topic::Licensed,
                                              Topic::Trade,    Topic::Key,   Topic::Email,
                                              Topic::Relative, Topic::Club,  Topic::Condx,
                                              Topic::Forecast};
// What a long QSO comes back to: stations worked, skeds, stations heard on
// the air. Each names a call, which no other text has; conditions and the
// forecast, which need none, are told once.
constexpr std::array<Topic, 3> RepeatedTopics = {Topic::Story, Topic::Sked, Topic::Spot};

class QsoWriter {
public:
    explicit QsoWriter(Random& random)
        : random_(random),
          // One station or the other signs portable, so the text holds a `/`.
          first_(drawOperator(random, random.chance(1, 2), "first station")),
          second_(drawOperator(random, first_.station.call.find('/') == std::string::npos,
                               "second station")) {
        for (Operator* op : {&first_, &second_}) {
            std::vector<Topic> once(OnceTopics.begin(), OnceTopics.end());
            random_.shuffle(once);
            (op == &first_ ? firstOnce_ : secondOnce_) = once;
        }
    }

    std::optional<Qso> write(SlotCount least, SlotCount most);

private:
    Operator& sender(int over) { return over % 2 == 0 ? first_ : second_; }
    Operator& receiver(int over) { return over % 2 == 0 ? second_ : first_; }
    std::vector<Topic>& onceLeft(int over) { return over % 2 == 0 ? firstOnce_ : secondOnce_; }

    Over preamble();
    Over body(int index, bool last, SlotCount room);
    void runOn(Over& over, SlotCount excess);
    bool repair(std::vector<Over>& overs);
    void open(Over& over, int index);
    void close(Over& over, int index, bool last);
    void say(Over& over, Topic topic, Operator& op);
    void end(Over& over);
    std::string calls(int index);

    Random& random_;
    Operator first_;
    Operator second_;
    std::vector<Topic> firstOnce_;
    std::vector<Topic> secondOnce_;
};

// A sentence mostly ends with a full stop; in a CW text some run on.
void QsoWriter::end(Over& over) {
    if (random_.chance(3, 4)) over.text += '.', over.slots += 2;
}

std::string QsoWriter::calls(int index) {
    return receiver(index).station.call + " DE " + sender(index).station.call;
}

Over QsoWriter::preamble() {
    Over over;
    const int groups = random_.between(2, 3);
    for (int group = 0; group < groups; ++group) over.say("VVV");
    return over;
}

void QsoWriter::open(Over& over, int index) {
    over.say(calls(index));
    Operator& other = receiver(index);
    if (index == 0) {
        over.tell("Call of the station that sends first", sender(index).station.call);
        over.tell("Call of the station it answers", other.station.call);
        static constexpr std::array<std::string_view, 10> Answers = {
            "",   "R", "GM", "GA", "GE", "TNX FER CALL", "TNX CALL", "GM OM", "GE OM", "R R"};
        const std::string answer = pickOf(random_, Answers);
        if (!answer.empty()) over.say(answer);
        return;
    }
    static constexpr std::array<std::string_view, 8> Openings = {"R", "R R", "FB", "TNX", "OK",
                                                                 "SOLID CPY", "FB OM", "R TNX"};
    over.say(pickOf(random_, Openings));
    if (random_.chance(1, 2)) over.say(other.name);
}

void QsoWriter::close(Over& over, int index, bool last) {
    const std::string both = calls(index);
    if (last && index > 0) {
        static constexpr std::array<std::string_view, 7> Thanks = {
            "TNX FER QSO", "TNX QSO", "TNX FER FB QSO", "TNX FER CHAT", "TNX AGN", "MNY TNX",
            "TNX FER RPT"};
        static constexpr std::array<std::string_view, 8> Greetings = {
            "73", "73 ES GL", "VY 73", "GL ES 73", "GUD DX", "BEST 73", "CUAGN", "73 ES CUL"};
        over.say(pickOf(random_, Thanks));
        if (random_.chance(4, 5)) over.say(receiver(index).name);
        end(over);
        if (random_.chance(1, 2)) {
            over.say(random_.chance(1, 2) ? "CU ON " + pickOf(random_, Bands) + " M"
                                          : "CU @ " + drawTime(random_));
            end(over);
        }
        over.say(pickOf(random_, Greetings));
        end(over);
        static constexpr std::array<std::string_view, 3> Ends = {"SK", "SK EE", "CL"};
        if (random_.chance(1, 4)) over.say("SK " + both);
        else over.say(both + " " + pickOf(random_, Ends));
        return;
    }
    static constexpr std::array<std::string_view, 8> Questions = {
        "HW CPY?", "HW?", "SO HW?", "HW COPY?", "QSL?", "HW CPI?", "OK?", "SO HW CPY?"};
    // The question mostly names the other operator, once it is known.
    if (index > 0 && random_.chance(2, 3)) {
        const std::string& name = receiver(index).name;
        static constexpr std::array<std::string_view, 3> Asking = {"HW CPY ", "OK ", "SO HW "};
        over.say(pickOf(random_, Asking) + name + "?");
    } else {
        over.say(pickOf(random_, Questions));
    }
    static constexpr std::array<std::string_view, 4> Ends = {"KN", "K", "BK", "AR"};
    const std::string mark = pickOf(random_, Ends);
    if (random_.chance(1, 3)) over.say(mark == "AR" ? "KN" : mark);
    else over.say(mark == "AR" ? "AR " + both + " KN" : both + " " + mark);
}

void QsoWriter::say(Over& over, Topic topic, Operator& op) {
    Random& r = random_;
    const std::string& role = op.role;
    switch (topic) {
    case Topic::Rst: {
        static constexpr std::array<std::string_view, 6> Forms = {"UR RST", "RST", "UR RST IS",
                                                                  "UR SIGS", "UR", "UR SIG"};
        over.say(pickOf(r, Forms) + " " + op.rst);
        if (r.chance(1, 4)) over.say(op.rst);
        over.tell("RST the " + role + " gives", op.rst);
        break;
    }
    case Topic::Name: {
        static constexpr std::array<std::string_view, 6> Forms = {"NAME", "NAME IS", "OP",
                                                                  "NAME HR", "OP HR IS", "MY NAME IS"};
        over.say(pickOf(r, Forms) + " " + op.name);
        if (r.chance(1, 3)) over.say(op.name);
        over.tell("Name of the " + role + "'s operator", op.name);
        break;
    }
    case Topic::Qth: {
        static constexpr std::array<std::string_view, 5> Forms = {"QTH", "QTH IS", "QTH NR",
                                                                  "QTH HR", "QTH HR IS"};
        // A city far from home is told with its state or country, which a
        // neighbour may leave out.
        const std::string place =
            r.chance(3, 4) ? op.station.city + ", " + op.station.area : op.station.city;
        static constexpr std::array<std::string_view, 8> Directions = {"N", "S", "E", "W",
                                                                       "NE", "NW", "SE", "SW"};
        if (r.chance(1, 3)) {
            const std::string distance = number(r.between(2, 40));
            over.say("QTH " + distance + (op.station.metric ? " KM " : " MI ") +
                     pickOf(r, Directions) + " OF " + place);
        }
        else
            over.say(pickOf(r, Forms) + " " + place);
        over.tell("QTH of the " + role, place);
        break;
    }
    case Topic::Rig: {
        // Power is written after `@`, as hams write it.
        switch (r.below(6)) {
        case 0: over.say("RIG " + op.rig + " @ " + op.power); break;
        case 1: over.say("RIG IS " + article(op.rig) + op.rig + " @ " + op.power); break;
        case 2: over.say("RIG HR " + op.rig + " @ " + op.power); break;
        case 3: over.say("RUNNING " + article(op.rig) + op.rig + " @ " + op.power); break;
        case 4: over.say("TX " + op.rig + " @ " + op.power); break;
        default: over.say("HR " + op.rig + " @ " + op.power); break;
        }
        over.tell("Rig of the " + role, op.rig);
        over.tell("Power of the " + role, op.power);
        break;
    }
    case Topic::Antenna: {
        // Mostly with its height: an antenna is one of a few words that
        // many texts share.
        switch (r.below(5)) {
        case 0: over.say("ANT " + op.antenna); break;
        case 1: over.say("ANT " + op.antenna + " UP " + op.height); break;
        case 2: over.say("ANT " + op.antenna + " @ " + op.height); break;
        case 3: over.say("ANT HR " + op.height + " UP, " + article(op.antenna) + op.antenna); break;
        default: over.say("ANT IS " + op.antenna + " AT " + op.height); break;
        }
        over.tell("Antenna of the " + role, op.antenna);
        break;
    }
    case Topic::Weather: {
        switch (r.below(7)) {
        case 0: over.say("WX " + op.weather + ", " + op.temperature); break;
        case 1: over.say("WX " + op.temperature + ", " + op.weather); break;
        case 2: over.say("WX IS " + op.weather + " ES " + op.temperature); break;
        case 3: over.say("WX HR " + op.weather + ", " + op.temperature); break;
        case 4: over.say("TEMP " + op.temperature + ", WX " + op.weather); break;
        case 5: over.say(op.temperature + " HR ES " + op.weather); break;
        default: over.say("WX " + op.weather + " ES TEMP " + op.temperature); break;
        }
        over.tell("Weather at the " + role, op.weather);
        over.tell("Temperature at the " + role, op.temperature);
        break;
    }
    case Topic::Price: {
        const std::string& thing = op.purchase;
        switch (r.below(6)) {
        case 0: over.say(thing + " COST " + op.price); break;
        case 1: over.say(thing + " WAS " + op.price); break;
        case 2: over.say("PAID " + op.price + " FER THE " + thing); break;
        case 3: over.say("GOT THE " + thing + " FER " + op.price); break;
        case 4: over.say(thing + " WAS " + op.price + " USED"); break;
        default: over.say("NEW " + thing + " COST " + op.price); break;
        }
        over.tell("What the " + role + "'s " + lower(thing) + " cost", op.price);
        break;
    }
    case Topic::Time: {
        switch (r.below(5)) {
        case 0: over.say("QRT @ " + op.time); over.tell("Time the " + role + " goes QRT", op.time); break;
        case 1: over.say("MUST QRT @ " + op.time); over.tell("Time the " + role + " goes QRT", op.time); break;
        case 2: over.say("QRV DAILY @ " + op.time); over.tell("Time the " + role + " is on daily", op.time); break;
        case 3: over.say("SKED @ " + op.time); over.tell("Time of the " + role + "'s sked", op.time); break;
        default: over.say("ON AGN @ " + op.time); over.tell("Time the " + role + " is on again", op.time); break;
        }
        break;
    }
    case Topic::Age: {
        const std::string age = number(r.between(14, 89));
        static constexpr std::array<std::string_view, 4> Forms = {"AGE", "AGE IS", "AGE HR", "I AM"};
        std::string form = pickOf(r, Forms);
        over.say(form + " " + age + (form == "I AM" ? " YRS OLD" : r.chance(1, 2) ? " YRS" : ""));
        over.tell("Age of the " + role + "'s operator", age);
        break;
    }
    case Topic::Licensed: {
        if (r.chance(1, 2)) {
            const std::string years = number(r.between(1, 60));
            static constexpr std::array<std::string_view, 3> Forms = {"HAM FER", "LICENSED", "BEEN A HAM"};
            over.say(pickOf(r, Forms) + " " + years + " YRS");
            over.tell("Years the " + role + "'s operator has been a ham", years);
        } else {
            const std::string year = number(r.between(1955, 2025));
            static constexpr std::array<std::string_view, 3> Forms = {"FIRST LIC AS", "LIC AS",
                                                                      "FIRST CALL WAS"};
            const std::string form = pickOf(r, Forms);
            over.say(form + " " + drawCall(r) + " IN " + year);
            over.tell("Year the " + role + "'s operator was first licensed", year);
        }
        break;
    }
    case Topic::Trade: {
        // Short, between sentences that end and begin on drawn fields.
        const std::string trade = pickOf(r, Trades);
        switch (r.below(3)) {
        case 0: over.say("WORK AS " + article(trade) + trade); break;
        case 1: over.say("I AM " + article(trade) + trade); break;
        default: over.say("RETIRED " + trade); break;
        }
        over.tell("Trade of the " + role + "'s operator", trade);
        break;
    }
    case Topic::Key: {
        // The call first: a key is one of a few words that many texts share.
        const std::string key = pickOf(r, Keys);
        const std::string a = key == "PADDLES" ? "" : article(key);
        if (r.chance(1, 2)) over.say(drawCall(r) + " SOLD ME " + a + key);
        else over.say(drawCall(r) + " MADE MY " + key);
        over.tell("Key of the " + role, key);
        break;
    }
    case Topic::Club: {
        const std::string call = drawCall(r);
        switch (r.below(3)) {
        case 0: over.say("CLUB CALL IS " + call); break;
        case 1: over.say("CLUB STN IS " + call); break;
        default: over.say("MY ELMER WAS " + call); break;
        }
        break;
    }
    case Topic::Email: {
        static constexpr std::array<std::string_view, 4> Ends = {".NET", ".ORG", ".COM", ".INFO"};
        std::string home = op.station.homeCall;
        const std::string user = r.chance(1, 2) ? op.name : op.name + "." + home;
        const std::string host = r.chance(1, 2) ? home : "QSL." + home;
        const std::string address = user + "@" + host + pickOf(r, Ends);
        static constexpr std::array<std::string_view, 4> Forms = {"EMAIL", "EMAIL IS", "MY EMAIL",
                                                                  "QSL VIA EMAIL"};
        over.say(pickOf(r, Forms) + " " + address);
        over.tell("Email of the " + role + "'s operator", address);
        break;
    }
    case Topic::Relative: {
        const std::string relative = pickOf(r, Relatives);
        const std::string call = drawCall(r);
        if (r.chance(1, 2)) over.say("MY " + relative + " IS " + call);
        else over.say("MY " + relative + " " + call + " SAYS HI");
        over.tell("Call of the " + role + "'s operator's " + lower(relative), call);
        break;
    }
    case Topic::Story: {
        // A call no other text has is at most a few words from either end.
        const std::string call = drawCall(r);
        const std::string band = pickOf(r, Bands) + " M";
        const std::string verb = pickOf(r, Worked);
        switch (r.below(3)) {
        case 0: over.say(verb + " " + call + " ON " + band); break;
        case 1: over.say(pickOf(r, WhenLately) + " " + verb + " " + call); break;
        default: over.say(verb + " " + call + " " + drawRst(r)); break;
        }
        break;
    }
    case Topic::Sked: {
        const std::string call = drawCall(r);
        const std::string band = pickOf(r, Bands) + " M";
        if (r.chance(1, 2)) over.say("SKED WITH " + call + " ON " + band + " @ " + drawTime(r));
        else over.say("MEET " + call + " ON " + band + " @ " + drawTime(r));
        break;
    }
    case Topic::Spot: {
        const std::string call = drawCall(r);
        const std::string band = pickOf(r, Bands) + " M";
        if (r.chance(1, 2)) over.say(call + " QRV @ " + drawTime(r));
        else over.say("SPOTTED " + call + " ON " + band);
        break;
    }
    case Topic::Condx: {
        static constexpr std::array<std::string_view, 8> Conditions = {
            "GOOD", "POOR", "FB", "NOISY", "BETTER", "WEAK", "OPEN", "FADING"};
        const std::string band = pickOf(r, Bands) + " M";
        const std::string flux = "SFI " + number(r.between(65, 260));
        const std::string condition = pickOf(r, Conditions);
        // Numbers at both ends, around the words that many texts share.
        if (r.chance(1, 2)) over.say(flux + ", " + band + " " + condition + ", K " + number(r.between(0, 7)));
        else over.say(band + " " + condition + ", " + flux);
        break;
    }
    case Topic::Forecast: {
        const bool cold = r.chance(1, 3);
        const std::string weather = cold ? pickOf(r, ColdWeather) : pickOf(r, MildWeather);
        static constexpr std::array<std::string_view, 9> Days = {
            "TMW", "SAT", "SUN", "MON", "TUE", "WED", "THU", "FRI", "TONITE"};
        const std::string temperature = drawTemperature(r, op.station.metric, cold);
        // A temperature at one end.
        if (r.chance(1, 2)) over.say("FCST " + weather + " " + pickOf(r, Days) + ", " + temperature);
        else over.say(temperature + " ES " + weather + " " + pickOf(r, Days));
        break;
    }
    }
    end(over);
}

// An over of the QSO but its close. The first over of each station gives
// its report and its profile; later overs tell what is left of a
// station's news, then stories, skeds and conditions. The last over tells
// news while more than a close is left of `room`, the slots it may take.
Over QsoWriter::body(int index, bool last, SlotCount room) {
    Operator& op = sender(index);
    Over over;
    over.style = &op.style;
    open(over, index);
    if (index < 2) {
        std::vector<Topic> topics(ProfileTopics.begin(), ProfileTopics.end());
        random_.shuffle(topics);
        say(over, Topic::Rst, op);
        for (Topic topic : topics) say(over, topic, op);
    }
    const SlotCount closeReach = index == 0 ? 24 : 48;
    // Later overs are short, as in a QSO that goes back and forth, and each
    // begins with the two calls.
    const int most = last ? 1000 : index < 2 ? random_.between(0, 2) : random_.between(1, 3);
    std::vector<Topic>& once = onceLeft(index);
    for (int told = 0; told < most; ++told) {
        if (last && room - over.slots <= closeReach) break;
        Topic topic = RepeatedTopics[random_.below(RepeatedTopics.size())];
        if (!once.empty() && random_.chance(2, 3)) {
            topic = once.back();
            once.pop_back();
        }
        say(over, topic, op);
    }
    return over;
}

// Lines of at most LineWidth columns, broken at spaces; each over starts a
// line.
void wrapInto(std::string& text, std::string_view words) {
    std::size_t column = 0;
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t space = words.find(' ', at);
        if (space == std::string_view::npos) space = words.size();
        const std::string_view word = words.substr(at, space - at);
        if (column > 0 && column + 1 + word.size() > LineWidth) {
            text += '\n';
            column = 0;
        }
        if (column > 0) text += ' ', ++column;
        text += word;
        column += word.size();
        at = space + 1;
    }
    text += '\n';
}

std::optional<Qso> QsoWriter::write(SlotCount least, SlotCount most) {
    std::vector<Over> overs;
    overs.push_back(preamble());
    SlotCount slots = overs.back().slots;
    int index = 0;
    // An over that is drawn and not used leaves the news it would have
    // told for a later one.
    const auto untold = [this] { return std::make_pair(firstOnce_, secondOnce_); };
    const auto keep = [this](const std::pair<std::vector<Topic>, std::vector<Topic>>& left) {
        firstOnce_ = left.first;
        secondOnce_ = left.second;
    };
    // Whole overs while the rest leaves room for a last one of any length.
    constexpr SlotCount LastRoom = 160;
    while (true) {
        const auto left = untold();
        Over next = body(index, false, 0);
        close(next, index, false);
        if (slots + next.slots + LastRoom > least) {
            keep(left);
            break;
        }
        slots += next.slots;
        overs.push_back(std::move(next));
        ++index;
    }
    // The last over: its body, then closes drawn until one ends it on the
    // length.
    std::optional<Over> fitted;
    for (int tried = 0; tried < 8 && !fitted; ++tried) {
        const auto left = untold();
        const Over last = body(index, true, least - slots);
        for (int closing = 0; closing < 24 && !fitted; ++closing) {
            Over closed = last;
            close(closed, index, true);
            if (slots + closed.slots > most) runOn(closed, slots + closed.slots - most);
            if (slots + closed.slots >= least && slots + closed.slots <= most)
                fitted = std::move(closed);
        }
        if (!fitted) keep(left);
    }
    if (!fitted) return std::nullopt;
    slots += fitted->slots;
    overs.push_back(std::move(*fitted));
    if (!repair(overs)) return std::nullopt;

    Qso qso;
    // The preamble shares the first over's line.
    wrapInto(qso.text, overs[0].text + " " + overs[1].text);
    for (std::size_t at = 2; at < overs.size(); ++at) wrapInto(qso.text, overs[at].text);
    for (Over& o : overs)
        for (Fact& fact : o.facts) qso.facts.push_back(std::move(fact));
    qso.slots = slots;
    return qso;
}

// An over a little too long runs some of its sentences on, as CW texts
// often do: each full stop left out is 2 slots fewer. One stays.
void QsoWriter::runOn(Over& over, SlotCount excess) {
    std::vector<std::size_t> stops;
    for (std::size_t at = 0; at < over.text.size(); ++at)
        if (over.text[at] == '.' && (at + 1 == over.text.size() || over.text[at + 1] == ' '))
            stops.push_back(at);
    const SlotCount most = 2 * static_cast<SlotCount>(stops.size()) - 2;
    if (excess > most) return;
    random_.shuffle(stops);
    stops.resize(static_cast<std::size_t>((excess + 1) / 2));
    std::sort(stops.rbegin(), stops.rend());
    for (std::size_t at : stops) over.text.erase(at, 1);
    over.slots -= 2 * static_cast<SlotCount>(stops.size());
}

// The letters of the calls' suffixes and the digits of the rigs' numbers
// and of the prices are free: when the rest of the text leaves out a
// letter or a digit, they are drawn again to hold it, so that a short text
// need not be drawn again and again until chance gives them all. Each keeps
// its length, so the text keeps its slots.
bool QsoWriter::repair(std::vector<Over>& overs) {
    std::string whole;
    for (const Over& o : overs) whole += o.text + ' ';
    struct Field {
        std::string old;
        std::string now;
        std::size_t from;  // the first free character
        bool letters;
    };
    std::vector<Field> fields;
    for (Operator* op : {&first_, &second_}) {
        const std::string& call = op->station.homeCall;
        fields.push_back({call, call, call.find_last_of("0123456789") + 1, true});
        fields.push_back({op->rig, op->rig, op->rig.find('-') + 1, false});
        fields.push_back({op->price, op->price, 1, false});
    }
    // What the text holds without the free characters of the fields it has.
    std::string fixed = whole;
    std::vector<Field*> present;
    for (Field& field : fields) {
        if (!containsToken(whole, field.old)) continue;
        present.push_back(&field);
        blankToken(fixed, field.old);
        fixed += ' ' + field.old.substr(0, field.from);
    }
    TallyTable tallies;
    for (char c : fixed) tallies.add(foldByte(static_cast<unsigned char>(c)));
    std::string missingLetters, missingDigits;
    for (char c : RequiredSet) {
        if (tallies.isPresent(static_cast<unsigned char>(c))) continue;
        if (c >= 'A' && c <= 'Z') missingLetters += c;
        else if (c >= '0' && c <= '9') missingDigits += c;
        else return false;
    }
    // The places free for each: a letter anywhere in a suffix; a digit
    // anywhere in a number, but a 0 not first.
    struct Place {
        Field* field;
        std::size_t at;
    };
    std::vector<Place> letterPlaces, firstPlaces, laterPlaces;
    for (Field* field : present)
        for (std::size_t at = field->from; at < field->old.size(); ++at) {
            if (field->letters) letterPlaces.push_back({field, at});
            else if (at == field->from) firstPlaces.push_back({field, at});
            else laterPlaces.push_back({field, at});
        }
    random_.shuffle(letterPlaces);
    random_.shuffle(firstPlaces);
    random_.shuffle(laterPlaces);
    if (missingLetters.size() > letterPlaces.size()) return false;
    for (std::size_t at = 0; at < missingLetters.size(); ++at)
        letterPlaces[at].field->now[letterPlaces[at].at] = missingLetters[at];
    // The 0 goes first, to a later place; then the other digits to any.
    std::vector<Place> digitPlaces;
    if (!missingDigits.empty() && missingDigits[0] == '0') {
        if (laterPlaces.empty()) return false;
        laterPlaces.back().field->now[laterPlaces.back().at] = '0';
        laterPlaces.pop_back();
        missingDigits.erase(0, 1);
    }
    digitPlaces = firstPlaces;
    digitPlaces.insert(digitPlaces.end(), laterPlaces.begin(), laterPlaces.end());
    random_.shuffle(digitPlaces);
    if (missingDigits.size() > digitPlaces.size()) return false;
    for (std::size_t at = 0; at < missingDigits.size(); ++at)
        digitPlaces[at].field->now[digitPlaces[at].at] = missingDigits[at];
    for (Field* field : present) {
        if (field->now == field->old) continue;
        for (Over& o : overs) {
            replaceToken(o.text, field->old, field->now);
            for (Fact& fact : o.facts) replaceToken(fact.answer, field->old, field->now);
        }
    }
    return true;
}

}  // namespace

std::optional<Qso> writeQso(Random& random, SlotCount least, SlotCount most) {
    QsoWriter writer(random);
    return writer.write(least, most);
}

}  // namespace plor::compose
