// The sending grading's corrections: the error sign (eight dits or more in
// one character) takes back the word it stands in, or the word before when a
// word gap comes before it, and what follows is that word sent again. They
// are made before the alignment, as an examiner hears them, so that a word
// taken back is told as a correction and never counted as errors.
#include "grade/sending_parts.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "text/morse_code.hpp"

namespace plor::grade {

bool isErrorSign(const KeyedCharacter& character) {
    if (character.elements.size() < static_cast<std::size_t>(ErrorSignDits)) return false;
    for (const KeyedElement& element : character.elements)
        if (element.kind != KeyedKind::Dit) return false;
    return true;
}

namespace sending {
namespace {

std::string keyedCodeOf(const KeyedCharacter& character) {
    std::string code;
    for (const KeyedElement& element : character.elements)
        code.push_back(element.kind == KeyedKind::Dit ? '.' : element.kind == KeyedKind::Dah ? '-' : '?');
    return code;
}

}  // namespace

std::string joinedText(const std::vector<KeyedUnit>& units, std::size_t from, std::size_t to) {
    std::string text;
    bool space = false;
    for (std::size_t at = from; at < to; ++at) {
        space = space || units[at].wordBefore;
        const std::string& decoded = units[at].character->text;
        if (decoded.empty()) continue;
        if (space && !text.empty()) text.push_back(' ');
        text += decoded;
        space = false;
    }
    return text;
}

// The corrections made: an error sign takes back the last word kept so far
// (the word it interrupted or, after a word gap, the word before it), and
// the next character stands where that word stood, after its gap. A second
// error sign with nothing sent after the first takes back nothing more.
Corrected makeCorrections(const KeyedCopy& keyed) {
    Corrected corrected;
    std::vector<KeyedUnit>& units = corrected.units;
    bool open = false;  // a correction whose word sent again has not ended
    bool restoredWordBefore = false;
    auto closeCorrection = [&] {
        corrected.corrections.back().again = joinedText(units, corrected.againAt.back(), units.size());
        open = false;
    };
    for (const KeyedCharacter& character : keyed.characters) {
        const bool wordBefore = character.gapBefore == KeyedGap::Word;
        if (isErrorSign(character)) {
            if (open && units.size() == corrected.againAt.back()) continue;
            if (open) closeCorrection();
            std::size_t from = units.size();
            while (from > 0 && !units[from - 1].wordBefore) --from;
            if (from > 0) --from;  // the word's first character, after its gap
            Correction correction;
            correction.abandoned = joinedText(units, from, units.size());
            restoredWordBefore = from < units.size() && units[from].wordBefore;
            units.resize(from);
            corrected.corrections.push_back(std::move(correction));
            corrected.againAt.push_back(units.size());
            open = true;
            continue;
        }
        KeyedUnit unit{&character, keyedCodeOf(character), wordBefore};
        if (open && units.size() == corrected.againAt.back())
            unit.wordBefore = restoredWordBefore;
        else if (open && wordBefore)
            closeCorrection();
        units.push_back(std::move(unit));
    }
    if (open) closeCorrection();
    return corrected;
}

// The keyed characters of the warm-up: the leading words of V alone, which
// a candidate may send or not when the test has a warm-up.
std::size_t keyedWarmUpOf(const std::vector<KeyedUnit>& units) {
    std::size_t warmUp = 0;
    for (std::size_t at = 0; at < units.size(); ++at) {
        if (units[at].code != "...-") break;
        if (at + 1 == units.size() || units[at + 1].wordBefore) warmUp = at + 1;
    }
    return warmUp;
}

}  // namespace sending
}  // namespace plor::grade
