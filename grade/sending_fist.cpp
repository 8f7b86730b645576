// The sending grading's fist figures: the lengths of the dits, dahs and gaps
// as the decoder measured them, and how even they were; the speed as a
// stopwatch times it and the characters' own speed; how the speed moved from
// the start to the end; and which characters sent right were mistimed. They
// are the keyer's timing, apart from the errors the alignment finds.
#include "grade/sending_parts.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/morse_timing.hpp"

namespace plor::grade::sending {
namespace {

void addLength(LengthSpread& spread, double& squares, double units) {
    ++spread.count;
    spread.mean += units;
    squares += units * units;
}

void finishSpread(LengthSpread& spread, double squares) {
    if (spread.count == 0) return;
    const auto count = static_cast<double>(spread.count);
    spread.mean /= count;
    const double variance = squares / count - spread.mean * spread.mean;
    spread.deviation = variance > 0 ? std::sqrt(variance) : 0;
}

// The length between a dit and a dah, on the scale of ratios, from the
// elements called: an element too ambiguous to call is counted as the kind
// it is nearer, since leaving the short dahs and the long dits out would
// tell the candidate's dahs longer than they were keyed.
double ditDahBoundary(const KeyedCopy& keyed) {
    double dits = 0, dahs = 0;
    std::int64_t ditCount = 0, dahCount = 0;
    for (const KeyedCharacter& character : keyed.characters) {
        if (isErrorSign(character)) continue;
        for (const KeyedElement& element : character.elements) {
            if (element.kind == KeyedKind::Dit) dits += element.units, ++ditCount;
            if (element.kind == KeyedKind::Dah) dahs += element.units, ++dahCount;
        }
    }
    const double dit = ditCount > 0 ? dits / static_cast<double>(ditCount) : DitUnits;
    const double dah = dahCount > 0 ? dahs / static_cast<double>(dahCount) : DahUnits;
    return std::sqrt(dit * dah);
}

// Whether `element` counts as a dah, `boundary` apart from a dit.
bool countsAsDah(const KeyedElement& element, double boundary) {
    return element.kind == KeyedKind::Dah || (element.kind == KeyedKind::Unclear && element.units > boundary);
}

bool isFar(double units, const LengthSpread& spread) {
    return spread.count > 0 && std::fabs(units - spread.mean) > MistimedShare * spread.mean;
}

// The standard units of what was keyed, from its first key-down to its last
// key-up: each element by its call (one too ambiguous to call by the nearer
// of the two, as the fist counts it), each gap by its kind. A stopwatch
// counts these.
double standardUnitsOf(const KeyedCopy& keyed) {
    const double boundary = ditDahBoundary(keyed);
    double units = 0;
    for (const KeyedCharacter& character : keyed.characters) {
        for (const KeyedElement& element : character.elements) {
            units += countsAsDah(element, boundary) ? DahUnits : DitUnits;
        }
        units += static_cast<double>(character.elementGaps.size()) * ElementGapUnits;
        if (character.gapBefore == KeyedGap::Character) units += CharacterGapUnits;
        if (character.gapBefore == KeyedGap::Word) units += WordGapUnits;
    }
    return units;
}

}  // namespace

// The error sign's own dits and gaps are left out: eight dits or more keyed
// fast would tell a fist's dits shorter than its letters have them.
void measureLengths(const KeyedCopy& keyed, FistReport& fist) {
    double dits = 0, dahs = 0, elementGaps = 0, characterGaps = 0, wordGaps = 0;
    const double boundary = ditDahBoundary(keyed);
    for (const KeyedCharacter& character : keyed.characters) {
        if (isErrorSign(character)) continue;
        for (const KeyedElement& element : character.elements) {
            if (countsAsDah(element, boundary)) {
                addLength(fist.dahs, dahs, element.units);
            } else {
                addLength(fist.dits, dits, element.units);
            }
        }
        for (double gap : character.elementGaps) addLength(fist.elementGaps, elementGaps, gap);
        if (character.gapBefore == KeyedGap::Character)
            addLength(fist.characterGaps, characterGaps, character.gapUnits);
        if (character.gapBefore == KeyedGap::Word) addLength(fist.wordGaps, wordGaps, character.gapUnits);
    }
    finishSpread(fist.dits, dits);
    finishSpread(fist.dahs, dahs);
    finishSpread(fist.elementGaps, elementGaps);
    finishSpread(fist.characterGaps, characterGaps);
    finishSpread(fist.wordGaps, wordGaps);
}

bool isMistimed(const KeyedCharacter& character, const FistReport& fist) {
    for (const KeyedElement& element : character.elements)
        if (isFar(element.units, element.kind == KeyedKind::Dit ? fist.dits : fist.dahs)) return true;
    for (double gap : character.elementGaps)
        if (isFar(gap, fist.elementGaps)) return true;
    return false;
}

// The speed of each character, from its start to the next one's, against
// its start time; a straight line through them gives the start and the end.
void measureDrift(const KeyedCopy& keyed, FistReport& fist) {
    std::vector<std::pair<double, double>> points;  // start seconds, wpm
    const auto& characters = keyed.characters;
    for (std::size_t at = 0; at + 1 < characters.size(); ++at) {
        if (isErrorSign(characters[at])) continue;
        const double seconds = characters[at + 1].startSeconds - characters[at].startSeconds;
        const double units = characters[at].units() + characters[at + 1].gapUnits;
        if (seconds <= 0 || units <= 0) continue;
        points.emplace_back(characters[at].startSeconds, stopwatchWpm(units, seconds));
    }
    if (points.size() < 3) return;
    double t = 0, w = 0;
    for (const auto& [seconds, wpm] : points) {
        t += seconds;
        w += wpm;
    }
    const auto count = static_cast<double>(points.size());
    t /= count;
    w /= count;
    double tt = 0, tw = 0;
    for (const auto& [seconds, wpm] : points) {
        tt += (seconds - t) * (seconds - t);
        tw += (seconds - t) * (wpm - w);
    }
    const double slope = tt > 0 ? tw / tt : 0;
    fist.hasDrift = true;
    fist.startWpm = w + slope * (points.front().first - t);
    fist.endWpm = w + slope * (points.back().first - t);
}

SpeedSent measureSpeed(const KeyedCopy& keyed) {
    SpeedSent speed;
    const auto& characters = keyed.characters;
    if (characters.empty()) return speed;
    // The character speed: the units the candidate keyed, as long as each
    // was, over the time from the first character's start to the last's.
    double units = 0;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (at + 1 < characters.size()) units += characters[at].units();
        if (at > 0) units += characters[at].gapUnits;
    }
    const double between = characters.back().startSeconds - characters.front().startSeconds;
    const double unitSeconds = between > 0 && units > 0 ? between / units : keyed.unitSeconds;
    if (!(unitSeconds > 0)) return speed;
    speed.characterWpm = wpmOfUnit(unitSeconds);
    // The overall speed is the stopwatch's, as an exam's speed is timed.
    const double seconds = characters.back().endSeconds - characters.front().startSeconds;
    speed.wpm = seconds > 0 ? stopwatchWpm(standardUnitsOf(keyed), seconds) : speed.characterWpm;
    return speed;
}

}  // namespace plor::grade::sending
