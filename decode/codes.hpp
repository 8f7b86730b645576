// The codes of a decoding: the character or prosign a code of dits and
// dahs is, and the repair of a code that is none (letters run together).
#pragma once

#include <string>

namespace plor::decode {

/// A code is at most this many elements; a character with more is letters
/// run together.
constexpr int MostCodeElements = 7;

/// A code as keyed: `length` elements, element i a dah when bit i of
/// `dashes` is set.
struct Code {
    int length = 0;
    unsigned dashes = 0;
};

/// The character of `code`, or 0 when it is none.
[[nodiscard]] char characterOf(const Code& code);

/// The letters of the prosign `code` is (as "SK"), or null.
[[nodiscard]] const char* prosignOf(const Code& code);

/// The text of a code: its character, its prosign in brackets, or the
/// fewest letters it runs together, bracketed, with `repaired` set.
[[nodiscard]] std::string textOf(const Code& code, bool& repaired);

}  // namespace plor::decode
