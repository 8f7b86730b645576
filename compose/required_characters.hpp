// The repair that makes room for the required characters: the letters of
// the calls' suffixes and the digits of the rigs' numbers and of the prices
// are free, and when the rest of a text leaves out a letter or a digit they
// are drawn again to hold it, so that a short text need not be drawn again
// and again until chance gives them all.
#pragma once

#include <string>
#include <vector>

#include "compose/random.hpp"
#include "text/alphabet.hpp"

namespace plor::compose {

/// The tallies of the characters `text` sends as themselves: the letters
/// of a prosign (<BT>, <SK>) are keyed as one character of their own, so
/// they send none of their letters.
[[nodiscard]] TallyTable sentTallies(std::string_view text);

/// A field of the text whose characters from `from` to `to` (not included)
/// are free: letters only, or digits only.
struct FreeField {
    std::string value;  // as the text has it
    std::size_t from;
    std::size_t to;
    bool letters;
};

/// Draws the free characters of the fields that `texts` hold again, so that
/// the texts together hold every letter and digit, and writes each field's
/// new value over the old one in `texts` and in `answers` (the quiz's, and
/// the values kept for it). Each field keeps its length, so the text keeps
/// its slots. False when the texts leave out a mark, or more letters or
/// digits than the free places can hold.
bool fillRequiredCharacters(Random& random, std::vector<FreeField> fields, const std::vector<std::string*>& texts,
                            const std::vector<std::string*>& answers);

}  // namespace plor::compose
