// The decoded text, laid out in lines.
#include "decode/decoding.hpp"

#include "text/prosign.hpp"

namespace plor::decode {

std::size_t Decoding::sentCharacters() const {
    std::size_t count = 0;
    for (const Character& character : characters)
        for (char c : character.text) count += c != ProsignOpen && c != ProsignClose ? 1 : 0;
    return count;
}

std::string decodedText(const Decoding& decoding) {
    // The words first, then the lines: a word goes on the line when it fits
    // after a space, and a word longer than a line is cut.
    std::vector<std::string> words;
    for (const Character& character : decoding.characters) {
        if (words.empty() || character.wordBefore) words.emplace_back();
        words.back() += character.text;
    }
    std::string text;
    std::size_t column = 0;
    for (const std::string& word : words) {
        if (column > 0 && column + 1 + word.size() <= DecodedLineColumns) {
            text += ' ';
            ++column;
        } else if (column > 0) {
            text += '\n';
            column = 0;
        }
        for (std::size_t at = 0; at < word.size(); at += DecodedLineColumns) {
            const std::string piece = word.substr(at, DecodedLineColumns);
            if (at > 0) {
                text += '\n';
                column = 0;
            }
            text += piece;
            column += piece.size();
        }
    }
    if (column > 0) text += '\n';
    return text;
}

}  // namespace plor::decode
