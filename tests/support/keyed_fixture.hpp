// Keyed copies for the tests of the sending test, built from codes written
// out as text: `.` a dit, `-` a dah, `?` an element too ambiguous to call,
// a space between characters and ` / ` for a word gap, as in
// `-- --- .-. ... . / -.-. --- -.. .`. The timing is a fist's: dit, dah and
// gap lengths in units, and a unit that moves from its first length to its
// last over the sending, so that the start times show a drift.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grade/keyed_copy.hpp"
#include "text/alphabet.hpp"
#include "text/morse_code.hpp"
#include "text/sent_text.hpp"

namespace plor::test {

using grade::KeyedCharacter;
using grade::KeyedCopy;
using grade::KeyedGap;
using grade::KeyedKind;

/// One character as keyed, in the notation above, and whether a word gap
/// stands before it.
struct KeyedToken {
    std::string code;
    bool wordBefore = false;
};

struct FistTiming {
    double dit = 1;
    double dah = 3;
    double unclear = 2;
    double elementGap = 1;
    double characterGap = 3;
    double wordGap = 7;
    /// The unit in seconds at the first and at the last character.
    double firstUnitSeconds = 1.2 / 18;
    double lastUnitSeconds = 1.2 / 18;
};

inline std::string codeText(unsigned char folded) {
    const MorseCode code = morseCode(folded);
    std::string text;
    for (int element = 0; element < code.length; ++element) text.push_back(code.isDah(element) ? '-' : '.');
    return text;
}

/// The character of a code, a prosign's letters cannot be told apart, so a
/// code that is no character's is decoded as nothing.
inline std::string decodedText(const std::string& code) {
    for (char character : RequiredSet)
        if (codeText(static_cast<unsigned char>(character)) == code) return std::string(1, character);
    return {};
}

/// The codes of a text as the test sends it: a prosign is one character.
inline std::vector<KeyedToken> tokensOf(std::string_view text) {
    SentText sent;
    (void)sent.add(text);
    std::vector<KeyedToken> tokens;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const auto character = static_cast<unsigned char>(sent.characters()[at]);
        if (sent.gapBefore(at) == Gap::Joined) {
            tokens.back().code += codeText(character);
            continue;
        }
        tokens.push_back({codeText(character), sent.gapBefore(at) == Gap::Word});
    }
    return tokens;
}

inline std::vector<KeyedToken> tokensOfCodes(std::string_view codes) {
    std::vector<KeyedToken> tokens;
    bool word = false;
    std::string code;
    auto flush = [&] {
        if (code.empty()) return;
        tokens.push_back({code, word && !tokens.empty()});
        code.clear();
        word = false;
    };
    for (char c : codes) {
        if (c == ' ') {
            flush();
        } else if (c == '/') {
            flush();
            word = true;
        } else {
            code.push_back(c);
        }
    }
    flush();
    return tokens;
}

inline std::string codesOf(const std::vector<KeyedToken>& tokens) {
    std::string text;
    for (const KeyedToken& token : tokens) {
        if (!text.empty()) text += token.wordBefore ? " / " : " ";
        text += token.code;
    }
    return text;
}

inline KeyedCopy keyedCopyOf(const std::vector<KeyedToken>& tokens, const FistTiming& fist = {}) {
    KeyedCopy copy;
    copy.unitSeconds = (fist.firstUnitSeconds + fist.lastUnitSeconds) / 2;
    double seconds = 0;
    const std::size_t count = tokens.size();
    for (std::size_t at = 0; at < count; ++at) {
        const double share = count > 1 ? static_cast<double>(at) / static_cast<double>(count - 1) : 0;
        const double unit = fist.firstUnitSeconds + share * (fist.lastUnitSeconds - fist.firstUnitSeconds);
        KeyedCharacter character;
        character.text = decodedText(tokens[at].code);
        if (at > 0) {
            character.gapBefore = tokens[at].wordBefore ? KeyedGap::Word : KeyedGap::Character;
            character.gapUnits = tokens[at].wordBefore ? fist.wordGap : fist.characterGap;
            seconds += character.gapUnits * unit;
        }
        character.startSeconds = seconds;
        for (char element : tokens[at].code) {
            if (!character.elements.empty()) character.elementGaps.push_back(fist.elementGap);
            const KeyedKind kind = element == '.'   ? KeyedKind::Dit
                                   : element == '-' ? KeyedKind::Dah
                                                    : KeyedKind::Unclear;
            const double units = element == '.' ? fist.dit : element == '-' ? fist.dah : fist.unclear;
            character.elements.push_back({kind, units});
        }
        seconds += character.units() * unit;
        character.endSeconds = seconds;
        copy.characters.push_back(std::move(character));
    }
    return copy;
}

inline KeyedCopy keyedCopyOfCodes(std::string_view codes, const FistTiming& fist = {}) {
    return keyedCopyOf(tokensOfCodes(codes), fist);
}

inline SentText sentTextOf(std::string_view text) {
    SentText sent;
    (void)sent.add(text);
    return sent;
}

}  // namespace plor::test
