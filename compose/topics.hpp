// What a QSO's sentences say: an over as it is written, and the topics, a
// table of one function each. Every sentence takes its fields from the
// station's facts and ends with a full stop or <BT>, never running into the
// next; every value it gives of the station (a temperature, a time) is kept
// with its kind, so that the quiz asks only what the text answers once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compose/qso.hpp"
#include "compose/station_facts.hpp"

namespace plor::compose {

/// A value the text gives of a station, asked about or not: a quiz question
/// of its kind has one answer only when the text gives one value of it.
struct Mention {
    std::string kind;
    int station = 0;
    std::string value;
};

/// An over as it is written: its words, its slots, what it tells.
struct Over {
    std::string text;
    SlotCount slots = 0;
    std::vector<Fact> facts;
    std::vector<Mention> mentions;
    const Style* style = nullptr;  // the sender's
    int temperatures = 0;          // at most one an over
    int skeds = 0;                 // at most two an over
    int outsideCalls = 0;          // calls neither station signs: at most one an over
    unsigned activities = 0;       // the forms of what the bands were like told, one bit each

    /// True while the over may still name a call from outside the QSO.
    bool mayNameCall() const { return outsideCalls == 0; }
    /// `call`, counted as the over's call from outside.
    const std::string& nameCall(const std::string& call) {
        ++outsideCalls;
        return call;
    }

    /// Words, in the sender's style, after those before.
    void say(std::string_view phrase);
    /// The end of a sentence: a full stop or <BT>, as likely.
    void endSentence(Random& random);
    /// A fact the quiz may ask about, and its value as a mention.
    void tell(const std::string& kind, int station, std::string question, std::string answer);
    void mention(const std::string& kind, int station, const std::string& value);
};

enum class Topic {
    Rst,
    Name,
    Qth,
    Rig,
    Antenna,
    Weather,
    Price,
    DollarQsl,  // the first over of each station
    Time,
    Age,
    Licensed,
    Trade,
    Key,
    Email,
    Relative,
    Club,
    Condx,
    Forecast,  // once each, later
    Story,
    Sked,
    Spot,
    Activity,  // as often as the QSO lasts
};

/// What a topic is told with: the chance, the over, and the station that
/// sends it.
struct Telling {
    Random& random;
    Over& over;
    Operator& op;
};

/// Tells `topic` as one sentence with its end, or nothing when the text so
/// far leaves it nothing true to say (a third sked in an over, a time
/// after the station's QRT, a second call from outside): false then.
bool tellTopic(Topic topic, Telling& telling);

/// The lowercase of a word, as a question names a thing.
[[nodiscard]] std::string lower(std::string_view word);

}  // namespace plor::compose
