// Filling the free places of a text's fields with the letters and digits
// it lacks. A 0 never stands first in a number.
#include "compose/required_characters.hpp"

#include "text/alphabet.hpp"
#include "text/sent_text.hpp"

namespace plor::compose {
namespace {

// A word of a text, or part of one between marks: a call in an address,
// a number before a full stop. Tokens are bounded by anything but a
// letter or a digit.
bool isTokenCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

template <class Each>
void forEachToken(const std::string& text, const std::string& token, Each each) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        const std::size_t end = at + token.size();
        const bool starts = at == 0 || !isTokenCharacter(text[at - 1]) || !isTokenCharacter(token[0]);
        const bool ends = end == text.size() || !isTokenCharacter(text[end]) || !isTokenCharacter(token.back());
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

struct Place {
    std::string* value;
    std::size_t at;
};

}  // namespace

TallyTable sentTallies(std::string_view text) {
    TallyTable tallies;
    SentText sent;
    if (!sent.add(text)) return tallies;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const bool joined =
            sent.gapBefore(at) == Gap::Joined || (at + 1 < sent.size() && sent.gapBefore(at + 1) == Gap::Joined);
        if (!joined) tallies.add(static_cast<unsigned char>(sent.characters()[at]));
    }
    return tallies;
}

bool fillRequiredCharacters(Random& random, std::vector<FreeField> fields, const std::vector<std::string*>& texts,
                            const std::vector<std::string*>& answers) {
    std::string whole;
    for (const std::string* text : texts) whole += *text + ' ';
    // What the text holds without the free characters of the fields it has.
    std::string fixed = whole;
    std::vector<FreeField*> present;
    for (FreeField& field : fields) {
        if (!containsToken(whole, field.value)) continue;
        present.push_back(&field);
        blankToken(fixed, field.value);
        fixed += ' ' + field.value.substr(0, field.from) + ' ' + field.value.substr(field.to);
    }
    const TallyTable tallies = sentTallies(fixed);
    std::string missingLetters, missingDigits;
    for (char c : RequiredSet) {
        if (tallies.isPresent(static_cast<unsigned char>(c))) continue;
        if (c >= 'A' && c <= 'Z')
            missingLetters += c;
        else if (c >= '0' && c <= '9')
            missingDigits += c;
        else
            return false;
    }
    std::vector<std::string> now;
    now.reserve(present.size());
    for (const FreeField* field : present) now.push_back(field->value);
    // The places free for each: a letter anywhere in a suffix; a digit
    // anywhere in a number, but a 0 not first.
    std::vector<Place> letterPlaces, firstPlaces, laterPlaces;
    for (std::size_t f = 0; f < present.size(); ++f)
        for (std::size_t at = present[f]->from; at < present[f]->to; ++at) {
            if (present[f]->letters)
                letterPlaces.push_back({&now[f], at});
            else if (at == present[f]->from)
                firstPlaces.push_back({&now[f], at});
            else
                laterPlaces.push_back({&now[f], at});
        }
    random.shuffle(letterPlaces);
    random.shuffle(firstPlaces);
    random.shuffle(laterPlaces);
    if (missingLetters.size() > letterPlaces.size()) return false;
    for (std::size_t at = 0; at < missingLetters.size(); ++at)
        (*letterPlaces[at].value)[letterPlaces[at].at] = missingLetters[at];
    // The 0 goes first, to a later place; then the other digits to any.
    if (!missingDigits.empty() && missingDigits[0] == '0') {
        if (laterPlaces.empty()) return false;
        (*laterPlaces.back().value)[laterPlaces.back().at] = '0';
        laterPlaces.pop_back();
        missingDigits.erase(0, 1);
    }
    std::vector<Place> digitPlaces = firstPlaces;
    digitPlaces.insert(digitPlaces.end(), laterPlaces.begin(), laterPlaces.end());
    random.shuffle(digitPlaces);
    if (missingDigits.size() > digitPlaces.size()) return false;
    for (std::size_t at = 0; at < missingDigits.size(); ++at)
        (*digitPlaces[at].value)[digitPlaces[at].at] = missingDigits[at];
    for (std::size_t f = 0; f < present.size(); ++f) {
        if (now[f] == present[f]->value) continue;
        for (std::string* text : texts) replaceToken(*text, present[f]->value, now[f]);
        for (std::string* answer : answers) replaceToken(*answer, present[f]->value, now[f]);
    }
    return true;
}

}  // namespace plor::compose
