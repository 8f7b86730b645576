// The exam alphabet: how each input byte is folded and classified, the 43
// characters an exam text must hold, and the two tallies a run keeps.
//
// Everything here is fixed at compile time. One 256-entry table gives each
// byte its folded value and its class, so the listing never branches on the
// alphabet and never consults the locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plor {

/// How many listing slots a folded byte takes: none, one, or the character
/// and a filler after it.
enum class CharClass : std::uint8_t { NotCounted = 0, OneSlot = 1, TwoSlot = 2 };

/// The number of listing slots used so far, and the reported length of a test.
/// Signed 64-bit, so that no text of any real size can overflow it.
using SlotCount = std::int64_t;

/// The characters every exam text must hold, in the order the summary lists
/// them: the capitals, the digits, then the marks in exam order (not byte order).
inline constexpr std::string_view RequiredSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?-@$";

/// Slots a row of the listing holds.
inline constexpr int RowLength = 25;

/// The second slot of every two-slot character.
inline constexpr char Filler = '_';

namespace detail {

struct ByteInfo {
    unsigned char folded;
    CharClass charClass;
};

constexpr CharClass classOfFolded(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || c == '$' || c == '-' || c == '/' || c == '@') return CharClass::OneSlot;
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '?') return CharClass::TwoSlot;
    return CharClass::NotCounted;
}

constexpr std::array<ByteInfo, 256> makeByteTable() {
    std::array<ByteInfo, 256> table{};
    for (std::size_t b = 0; b < 256; ++b) {
        // Folding is plain ASCII: only a to z move, by 0x20; bytes from 0x80
        // up stay as they are whatever the user's code page.
        auto folded = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
        table[b] = ByteInfo{folded, classOfFolded(folded)};
    }
    return table;
}

inline constexpr std::array<ByteInfo, 256> ByteTable = makeByteTable();

}  // namespace detail

/// Turns a small letter into its capital; every other byte is left as it is.
constexpr unsigned char foldByte(unsigned char b) { return detail::ByteTable[b].folded; }

/// The class of a byte, folded or not: a small letter has its capital's class.
constexpr CharClass classify(unsigned char b) { return detail::ByteTable[b].charClass; }

/// True for the bytes that separate words when the text is sent: space, tab,
/// carriage return, line feed, vertical tab and form feed. None is counted.
constexpr bool isWhitespace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

/// Slots a byte takes in the listing: 0, 1 or 2.
constexpr int slotWidth(CharClass c) { return static_cast<int>(c); }

/// One occurrence counter per folded byte value. Only the counters of the 43
/// counted characters ever move.
class TallyTable {
public:
    void clear() { counts_.fill(0); }
    void add(unsigned char folded, std::int64_t occurrences = 1) { counts_[folded] += occurrences; }
    std::int64_t count(unsigned char folded) const { return counts_[folded]; }
    bool isPresent(unsigned char folded) const { return counts_[folded] != 0; }

    /// True when every character of the RequiredSet occurs at least once.
    bool holdsRequiredSet() const {
        for (char c : RequiredSet)
            if (!isPresent(static_cast<unsigned char>(c))) return false;
        return true;
    }

private:
    std::array<std::int64_t, 256> counts_{};
};

}  // namespace plor
