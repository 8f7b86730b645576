// The QSO, over by over: who sends which over, how each opens and closes,
// and how the last one meets the length. Sentences come from the topics
// (topics.cpp); the stations' facts from station_facts.cpp. The length is
// met by drawing the last over's news while more than a close is left,
// then choosing, among the closing greetings (each with its 73), one that
// ends the text on the length; the letters and digits that chance left
// out go into the free characters of the calls, the rigs and the prices.
#include "compose/qso.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "compose/required_characters.hpp"
#include "compose/topics.hpp"
#include "compose/word_lists.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {

namespace {

template <std::size_t N>
std::string pickOf(Random& random, const std::array<std::string_view, N>& items) {
    return std::string(items[random.below(N)]);
}

constexpr std::array<Topic, 6> ProfileTopics = {Topic::Name,    Topic::Qth,     Topic::Rig,
                                                Topic::Antenna, Topic::Weather, Topic::Price};
constexpr std::array<Topic, 10> OnceTopics = {Topic::Time,  Topic::Age,     Topic::Licensed, Topic::Trade,
                                              Topic::Key,   Topic::Email,   Topic::Relative, Topic::Club,
                                              Topic::Condx, Topic::Forecast};
// What a long QSO comes back to: stations worked, skeds, stations heard on
// the air, each with a call, which no other text has (one an over), and
// what the bands were like; conditions and the forecast are told once.
constexpr std::array<Topic, 4> RepeatedTopics = {Topic::Story, Topic::Sked, Topic::Spot, Topic::Activity};

// The closing greetings, each with the 73 that every QSO closes with, of
// many lengths, so that one of them ends the text on its length.
// How the first over answers the call it answers.
constexpr std::array<std::string_view, 10> Answers = {"",         "R",     "GM",    "GA", "GE", "TNX FER CALL",
                                                      "TNX CALL", "GM OM", "GE OM", "R R"};

// How a text of one over hands the QSO to the station it answers, after
// its question: it is the first over of a QSO, not the last.
constexpr std::array<std::string_view, 11> HandOvers = {"K",     "<KN>",     "<AR> K",     "<AR> <KN>",
                                                        "PSE K", "PSE <KN>", "<AR> PSE K", "<AR> PSE <KN>",
                                                        "<BK>",  "PSE <BK>", "<AR> <BK>"};

constexpr std::array<std::string_view, 11> Greetings = {"73",          "VY 73",        "73 73",      "BEST 73",
                                                        "73 ES GL",    "GL ES 73",     "73 ES CUL",  "73 ES GN",
                                                        "VY 73 ES GL", "73 ES GUD DX", "73 ES GL OM"};

class QsoWriter {
public:
    QsoWriter(Random& random, int month)
        : random_(random),
          now_(random.between(0, 15 * 60)),
          // One station or the other signs portable, so the text holds a `/`.
          first_(drawOperator(random, random.chance(1, 2), 0, month, now_)),
          second_(drawOperator(random, first_.station.call.find('/') == std::string::npos, 1, month, now_)) {
        for (std::vector<Topic>* once : {&firstOnce_, &secondOnce_}) {
            once->assign(OnceTopics.begin(), OnceTopics.end());
            random_.shuffle(*once);
        }
    }

    std::optional<Qso> write(SlotCount least, SlotCount most);

private:
    Operator& sender(int over) { return over % 2 == 0 ? first_ : second_; }
    Operator& receiver(int over) { return over % 2 == 0 ? second_ : first_; }
    std::vector<Topic>& onceLeft(int over) { return over % 2 == 0 ? firstOnce_ : secondOnce_; }

    Over preamble();
    Over body(int index, bool last, SlotCount room);
    void tell(Over& over, Topic topic, Operator& op);
    void open(Over& over, int index);
    void handOver(Over& over, int index);
    std::optional<Over> closeOnLength(const Over& body, int index, SlotCount least, SlotCount most);
    bool fillRequired(std::vector<Over>& overs);
    std::string calls(int index);

    Random& random_;
    bool lone_ = false;   // the text is of one over
    int loneGroups_ = 0;  // and its VVV groups
    int now_;             // minutes of the UTC day the QSO is held at
    Operator first_;
    Operator second_;
    std::vector<Topic> firstOnce_;
    std::vector<Topic> secondOnce_;
};

std::string QsoWriter::calls(int index) { return receiver(index).station.call + " DE " + sender(index).station.call; }

Over QsoWriter::preamble() {
    Over over;
    const int groups = random_.between(2, 3);
    for (int group = 0; group < groups; ++group) over.say("VVV");
    return over;
}

// A topic that has nothing true left to say gives way to what the bands
// were like, which always has.
void QsoWriter::tell(Over& over, Topic topic, Operator& op) {
    Telling telling{random_, over, op};
    if (!tellTopic(topic, telling)) (void)tellTopic(Topic::Activity, telling);
}

void QsoWriter::open(Over& over, int index) {
    over.say(calls(index));
    const Operator& op = sender(index);
    const Operator& other = receiver(index);
    if (index == 0) {
        over.tell("call", 0, "What is the call of the station that sends first?", op.station.call);
        over.tell("call", 1, "What is the call of the station it answers?", other.station.call);
        // A lone over answers as its close makes the length.
        if (lone_) return;
        const std::string answer = pickOf(random_, Answers);
        if (answer.empty()) return;
        over.say(answer);
        over.endSentence(random_);
        return;
    }
    static constexpr std::array<std::string_view, 8> Openings = {"R",  "R R",       "FB",    "TNX",
                                                                 "OK", "SOLID CPY", "FB OM", "R TNX"};
    over.say(pickOf(random_, Openings));
    if (random_.chance(1, 2)) over.say(other.name);
    over.endSentence(random_);
}

// The end of an over that hands the QSO to the other station: a question,
// then <AR>, the calls and <KN>, or shorter forms of the same.
void QsoWriter::handOver(Over& over, int index) {
    static constexpr std::array<std::string_view, 8> Questions = {"HW CPY?", "HW?",     "SO HW?", "HW COPY?",
                                                                  "QSL?",    "HW CPI?", "OK?",    "SO HW CPY?"};
    // The question mostly names the other operator, once it is known.
    if (index > 0 && random_.chance(2, 3)) {
        static constexpr std::array<std::string_view, 3> Asking = {"HW CPY ", "OK ", "SO HW "};
        over.say(pickOf(random_, Asking) + receiver(index).name + "?");
    } else {
        over.say(pickOf(random_, Questions));
    }
    // The calls, whose letters no other text has, end the long overs of
    // the profiles; the short ones after may hand over with a prosign.
    const std::string both = calls(index);
    switch (random_.below(index < 2 ? 3 : 6)) {
        case 0: over.say("<AR> " + both + " <KN>"); break;
        case 1: over.say(both + " <KN>"); break;
        case 2: over.say(both + " K"); break;
        case 3: over.say("<AR> <KN>"); break;
        case 4: over.say("<BK>"); break;
        default: over.say("<KN>"); break;
    }
}

// The close of the last over, drawn until one ends the text on the length:
// thanks, perhaps a next meeting, a greeting with its 73, and <SK>. A text
// of one over asks for the report and hands over instead.
std::optional<Over> QsoWriter::closeOnLength(const Over& body, int index, SlotCount least, SlotCount most) {
    const Style& style = sender(index).style;
    static_assert(HandOvers.size() == Greetings.size(), "one loop draws a greeting or a hand-over");
    const auto& closes = lone_ ? HandOvers : Greetings;
    std::array<SlotCount, Greetings.size()> greetingSlots{};
    for (std::size_t at = 0; at < closes.size(); ++at) greetingSlots[at] = slotsOf(inStyle(closes[at], style));
    std::array<SlotCount, Answers.size()> answerSlots{};
    for (std::size_t at = 1; at < Answers.size(); ++at) answerSlots[at] = slotsOf(inStyle(Answers[at], style)) + 2;
    for (int tried = 0; tried < 12; ++tried) {
        Over over = body;
        Operator& op = sender(index);
        // A text of one over is the first over of a QSO: it asks for the
        // report and hands over, with no 73 and no <SK>.
        if (lone_) {
            static constexpr std::array<std::string_view, 3> Asking = {"HW?", "QSL?", "HW CPY?"};
            over.say(pickOf(random_, Asking));
        } else {
            static constexpr std::array<std::string_view, 7> Thanks = {
                "TNX FER QSO", "TNX QSO", "TNX FER FB QSO", "TNX FER CHAT", "TNX AGN", "MNY TNX", "TNX FER RPT"};
            // With the other's name, which sets the close apart.
            over.say(pickOf(random_, Thanks) + " " + receiver(index).name);
            over.endSentence(random_);
            if (random_.chance(1, 2)) {
                std::optional<int> when;
                if (over.skeds < 2 && random_.chance(1, 2)) when = laterTime(random_, op);
                if (when) {
                    over.say("CU @ " + writtenTime(*when));
                    over.mention("sked", op.index, writtenTime(*when));
                } else {
                    over.say("CU ON " + pickOf(random_, Bands) + " M");
                }
                over.endSentence(random_);
            }
        }
        std::string end = random_.chance(1, 2) ? " <SK> " + calls(index) : " " + calls(index) + " <SK>";
        // A lone over signs with its call before it hands over, which sets
        // its close apart from another text's.
        if (lone_) {
            over.say(calls(index));
            end = "";
        }
        // A lone over's VVV groups, one to three, and its answer to the
        // call are still to be written: they too meet the length, so that
        // the draws that fit are not only those of the shortest words.
        struct Ending {
            std::size_t greeting;
            int groups;
            std::size_t answer;
            SlotCount slots;
        };
        std::vector<Ending> fitting;
        const SlotCount ended = over.slots + slotsOf(end);
        // A body too long for the shortest close is too long for any.
        if (ended + (lone_ ? 3 : 0) + 4 > most) break;
        const std::size_t answers = lone_ ? Answers.size() : 1;
        for (int groups = lone_ ? 1 : 0; groups <= (lone_ ? 3 : 0); ++groups)
            for (std::size_t answer = 0; answer < answers; ++answer)
                for (std::size_t greeting = 0; greeting < Greetings.size(); ++greeting) {
                    const SlotCount slots = ended + 3 * groups + answerSlots[answer] + greetingSlots[greeting];
                    if (slots >= least && slots <= most) fitting.push_back({greeting, groups, answer, slots});
                }
        if (fitting.empty()) continue;
        // The least length that an ending gives, so that a test lasts its
        // minutes to the slot wherever it can; then an ending of it.
        SlotCount length = most;
        for (const Ending& e : fitting) length = std::min(length, e.slots);
        std::vector<Ending> ofLength;
        for (const Ending& e : fitting)
            if (e.slots == length) ofLength.push_back(e);
        const Ending& ending = random_.pick(ofLength);
        over.say(std::string(closes[ending.greeting]) + end);
        if (lone_) {
            // The answer goes after the calls that open the over.
            std::string answer;
            if (ending.answer > 0) {
                Over said;
                said.style = over.style;
                said.say(Answers[ending.answer]);
                said.endSentence(random_);
                answer = " " + said.text;
            }
            over.text.insert(calls(index).size(), answer);
            over.slots += slotsOf(answer);
            loneGroups_ = ending.groups;
        }
        return over;
    }
    return std::nullopt;
}

// An over but its close. The first over of each station gives its report
// and its profile (and, from a station that pays in other money, a price
// in dollars for its QSL); later overs tell what is left of a station's
// news, then stories, skeds and conditions. The last over tells news while
// more than a close is left of `room`, the slots it may take.
Over QsoWriter::body(int index, bool last, SlotCount room) {
    Operator& op = sender(index);
    Over over;
    over.style = &op.style;
    open(over, index);
    if (index < 2) {
        std::vector<Topic> topics(ProfileTopics.begin(), ProfileTopics.end());
        // A text of one over is the shortest there is: its antenna, which
        // holds no character that the others lack, is left for longer ones.
        if (index == 0 && last) topics.erase(std::find(topics.begin(), topics.end(), Topic::Antenna));
        if (index == 0 && !op.station.paysInDollars()) topics.push_back(Topic::DollarQsl);
        random_.shuffle(topics);
        tell(over, Topic::Rst, op);
        for (Topic topic : topics) tell(over, topic, op);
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
        tell(over, topic, op);
    }
    return over;
}

std::optional<Qso> QsoWriter::write(SlotCount least, SlotCount most) {
    std::vector<Over> overs;
    overs.push_back(preamble());
    SlotCount slots = overs.back().slots;
    int index = 0;
    // An over that is drawn and not used leaves the news it would have
    // told, and the times it would have set, for a later one.
    struct Untold {
        std::vector<Topic> first, second;
        Operator firstOp, secondOp;
    };
    const auto untold = [this] { return Untold{firstOnce_, secondOnce_, first_, second_}; };
    const auto keep = [this](const Untold& left) {
        firstOnce_ = left.first;
        secondOnce_ = left.second;
        first_ = left.firstOp;
        second_ = left.secondOp;
    };
    // Whole overs while the rest leaves room for a last one of any length.
    constexpr SlotCount LastRoom = 160;
    while (true) {
        const Untold left = untold();
        Over next = body(index, false, 0);
        handOver(next, index);
        if (slots + next.slots + LastRoom > least) {
            keep(left);
            break;
        }
        slots += next.slots;
        overs.push_back(std::move(next));
        ++index;
    }
    // A text of one over, the shortest there is, sends as many VVV as
    // make its length with its close (closeOnLength).
    if (index == 0) {
        slots -= overs[0].slots;
        overs[0] = Over();
        lone_ = true;
    }
    std::optional<Over> fitted;
    for (int tried = 0; tried < 8 && !fitted; ++tried) {
        const Untold left = untold();
        const Over last = body(index, true, least - slots);
        fitted = closeOnLength(last, index, least - slots, most - slots);
        if (!fitted) keep(left);
    }
    if (!fitted) return std::nullopt;
    for (int group = 0; group < loneGroups_; ++group) overs[0].say("VVV");
    if (index == 0) slots += overs[0].slots;
    slots += fitted->slots;
    overs.push_back(std::move(*fitted));
    if (!fillRequired(overs)) return std::nullopt;

    Qso qso;
    // The preamble shares the first over's line.
    qso.text = breakLines(overs[0].text + " " + overs[1].text);
    for (std::size_t at = 2; at < overs.size(); ++at) qso.text += breakLines(overs[at].text);
    for (const Over& o : overs) qso.overs.push_back(o.text);
    // A question is asked only of a kind of which its station gives one
    // value: the quiz's answer is then the only one the text has.
    std::vector<Mention> mentions;
    for (const Over& o : overs) mentions.insert(mentions.end(), o.mentions.begin(), o.mentions.end());
    const auto answersOnce = [&mentions](const Fact& fact) {
        for (const Mention& m : mentions)
            if (m.kind == fact.kind && m.station == fact.station && m.value != fact.answer) return false;
        return true;
    };
    // Nor a question whose words give its answer away (the key of a NAVY
    // KEY).
    const auto givesAway = [](const Fact& fact) {
        std::string question;
        for (char c : fact.question) question += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        std::size_t at = 0;
        while (at < fact.answer.size()) {
            std::size_t end = fact.answer.find(' ', at);
            if (end == std::string::npos) end = fact.answer.size();
            const std::string word = fact.answer.substr(at, end - at);
            const bool letters = std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            if (letters && word.size() >= 3 && question.find(word) != std::string::npos) return true;
            at = end + 1;
        }
        return false;
    };
    for (std::size_t at = 0; at < overs.size(); ++at)
        for (Fact& fact : overs[at].facts) {
            fact.over = at;
            if (!answersOnce(fact) || givesAway(fact)) continue;
            const bool asked = std::any_of(qso.facts.begin(), qso.facts.end(),
                                           [&](const Fact& f) { return f.question == fact.question; });
            if (!asked) qso.facts.push_back(std::move(fact));
        }
    qso.slots = slots;
    return qso;
}

// The free characters: the suffixes of the two stations' calls, the
// numbers of their rigs, and the digits of the sums of their
// prices after the first, which keeps the sum in its item's range (a price
// in yen keeps its hundreds too).
bool QsoWriter::fillRequired(std::vector<Over>& overs) {
    std::vector<FreeField> fields;
    for (const Operator* op : {&first_, &second_}) {
        const std::string& call = op->station.homeCall;
        fields.push_back({call, call.find_last_of("0123456789") + 1, call.size(), true});
        fields.push_back({op->rig, op->rig.find('-') + 1, op->rig.size(), false});
        const std::string& price = op->price;
        if (price[0] == '$')
            fields.push_back({price, 2, price.size(), false});
        else if (op->station.currency == "YEN")
            fields.push_back({price, 1, price.find(' ') - 2, false});
        else
            fields.push_back({price, 1, price.find(' '), false});
    }
    std::vector<std::string*> texts, answers;
    for (Over& o : overs) {
        texts.push_back(&o.text);
        // The questions name the stations by their calls.
        for (Fact& fact : o.facts) {
            answers.push_back(&fact.answer);
            answers.push_back(&fact.question);
        }
        for (Mention& m : o.mentions) answers.push_back(&m.value);
    }
    return fillRequiredCharacters(random_, std::move(fields), texts, answers);
}

}  // namespace

std::optional<Qso> drawQso(Random& random, SlotCount least, SlotCount most, int month) {
    QsoWriter writer(random, month);
    return writer.write(least, most);
}

}  // namespace plor::compose
