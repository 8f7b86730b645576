// Showing characters safely. The code points shown escaped are the C1
// controls and the format characters (Unicode's class Cf) with the line and
// paragraph separators; the table is short, so a lookup walks it.
#include "text/shown_text.hpp"

#include <cstdint>

namespace plor {
namespace {

struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The C1 controls, and every format character of Unicode 15 with U+2028 and
// U+2029, which break a line wherever they fall.
constexpr CodePointRange Escaped[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

constexpr char Hex[] = "0123456789ABCDEF";

bool isEscaped(std::uint32_t codePoint) {
    for (const CodePointRange& range : Escaped)
        if (codePoint >= range.first && codePoint <= range.last) return true;
    return false;
}

std::uint32_t decode(const unsigned char* character, std::size_t size) {
    static constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t codePoint = character[0] & LeadBits[size];
    for (std::size_t k = 1; k < size; ++k) codePoint = codePoint << 6 | (character[k] & 0x3Fu);
    return codePoint;
}

// Writes `\` `kind` and `digits` hex digits of `value`.
std::size_t writeEscape(char kind, std::uint32_t value, int digits, char* shown) {
    std::size_t length = 0;
    shown[length++] = '\\';
    shown[length++] = kind;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) shown[length++] = Hex[value >> shift & 0xF];
    return length;
}

}  // namespace

std::size_t showCharacter(const unsigned char* character, std::size_t size, char* shown) {
    if (size == 1) {
        unsigned char b = character[0];
        if (b >= 0x20 && b < 0x7F) {
            shown[0] = static_cast<char>(b);
            return 1;
        }
        return writeEscape('x', b, 2, shown);
    }
    std::uint32_t codePoint = decode(character, size);
    if (isEscaped(codePoint))
        return codePoint < 0x10000 ? writeEscape('u', codePoint, 4, shown) : writeEscape('U', codePoint, 8, shown);
    for (std::size_t k = 0; k < size; ++k) shown[k] = static_cast<char>(character[k]);
    return size;
}

std::string showName(const char* name) {
    std::string result;
    auto bytes = reinterpret_cast<const unsigned char*>(name);
    char shown[MaxShownBytes];
    for (std::size_t at = 0; bytes[at] != 0;) {
        std::size_t size = utf8Length(bytes[at]);
        for (std::size_t k = 1; k < size; ++k) {
            if (!continuesUtf8(bytes + at, k, bytes[at + k])) {
                size = 1;  // a sequence broken off: its lead is a byte of its own
                break;
            }
        }
        if (size == 0) size = 1;
        result.append(shown, showCharacter(bytes + at, size, shown));
        at += size;
    }
    return result;
}

}  // namespace plor
