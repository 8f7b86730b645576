// How plor shows a text's characters and the names of files on a terminal:
// a character that a terminal would act on instead of showing (a control,
// C0 or C1, DEL, or a Unicode format character such as a right-to-left
// override or a zero-width space) is shown escaped, so that no note and no
// message can move the cursor, recolour the screen or turn the line around.
//
//   a byte that is no UTF-8 character, or a C0 control or DEL   \x1B
//   a code point below U+10000                                   \u202E
//   a code point from U+10000 on                                 \U000E0001
//
// Everything else is shown as itself. The notes on unsent characters and
// the names in the status messages both go through showCharacter.
#pragma once

#include <cstddef>
#include <string>

namespace plor {

/// Bytes in the UTF-8 sequence that `lead` opens, or 0 when it opens none.
/// Overlong forms (C0, C1, and the narrow ranges after E0 and F0),
/// surrogates (after ED) and values past U+10FFFF (F4 and up) are not valid
/// UTF-8.
constexpr std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

/// Whether `b` may follow the first `at` bytes of the sequence `sequence`.
constexpr bool continuesUtf8(const unsigned char* sequence, std::size_t at, unsigned char b) {
    if (b < 0x80 || b > 0xBF) return false;
    if (at != 1) return true;
    switch (sequence[0]) {
        case 0xE0: return b >= 0xA0;
        case 0xED: return b <= 0x9F;
        case 0xF0: return b >= 0x90;
        case 0xF4: return b <= 0x8F;
        default: return true;
    }
}

/// The most bytes showCharacter writes for one character.
inline constexpr std::size_t MaxShownBytes = 10;

/// Writes to `shown` the character `character` as it may reach a terminal,
/// and returns how many bytes that took. The character is a whole valid
/// UTF-8 sequence of `size` bytes, or one byte (`size` 1) of any value.
std::size_t showCharacter(const unsigned char* character, std::size_t size, char* shown);

/// The name `name` as a message shows it: each valid UTF-8 sequence and
/// each other byte through showCharacter.
std::string showName(const char* name);

}  // namespace plor
