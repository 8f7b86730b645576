// The Morse codes of the 43 characters an exam sends, as a 256-entry table
// indexed by the folded byte.
//
// A code is held as its number of elements and a bit per element (1 for a
// dah), first element in the lowest bit, so the writer walks a code with
// shifts and never parses a string at run time. The table is built at
// compile time from the codes written out once below, and checked there to
// hold a code for exactly the bytes the listing counts: a character the listing
// shows and the recording does not send would be a bug of the whole program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/alphabet.hpp"
#include "text/morse_timing.hpp"

namespace plor {

/// One character's code: `length` elements, element i a dah when bit i of
/// `dahs` is set. A length of 0 means the byte is not sent.
struct MorseCode {
    std::uint8_t length = 0;
    std::uint8_t dahs = 0;
    /// The character's duration in units: its elements and the gaps between
    /// them, by the timing of Morse code.
    std::uint8_t units = 0;

    constexpr bool isDah(int element) const { return ((dahs >> element) & 1U) != 0; }
};

/// The error sign: eight dits or more, sent where the sender takes back
/// the word just keyed.
inline constexpr int ErrorSignDits = 8;
/// The letters the error sign is named by, as a prosign: HH, eight dits.
inline constexpr const char* ErrorSignLetters = "HH";

namespace detail {

struct CodeEntry {
    char character;
    std::string_view code;
};

inline constexpr CodeEntry CodeList[] = {
    {'A', ".-"},      {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},   {'E', "."},      {'F', "..-."},
    {'G', "--."},     {'H', "...."},   {'I', ".."},     {'J', ".---"},  {'K', "-.-"},    {'L', ".-.."},
    {'M', "--"},      {'N', "-."},     {'O', "---"},    {'P', ".--."},  {'Q', "--.-"},   {'R', ".-."},
    {'S', "..."},     {'T', "-"},      {'U', "..-"},    {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},
    {'Y', "-.--"},    {'Z', "--.."},   {'0', "-----"},  {'1', ".----"}, {'2', "..---"},  {'3', "...--"},
    {'4', "....-"},   {'5', "....."},  {'6', "-...."},  {'7', "--..."}, {'8', "---.."},  {'9', "----."},
    {'.', ".-.-.-"},  {',', "--..--"}, {'?', "..--.."}, {'/', "-..-."}, {'-', "-....-"}, {'@', ".--.-."},
    {'$', "...-..-"},
};

constexpr std::array<MorseCode, 256> makeCodeTable() {
    std::array<MorseCode, 256> table{};
    for (const CodeEntry& entry : CodeList) {
        MorseCode code;
        int units = -ElementGapUnits;  // no gap before the first element
        for (char element : entry.code) {
            const bool dah = element == '-';
            if (dah) code.dahs = static_cast<std::uint8_t>(code.dahs | (1U << code.length));
            units += ElementGapUnits + (dah ? DahUnits : DitUnits);
            ++code.length;
        }
        code.units = static_cast<std::uint8_t>(units);
        table[static_cast<unsigned char>(entry.character)] = code;
    }
    return table;
}

inline constexpr std::array<MorseCode, 256> CodeTable = makeCodeTable();

// Every byte the listing counts, small letters through their capitals, has a code,
// and no other byte has one.
constexpr bool codesMatchAlphabet() {
    for (std::size_t b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        bool counted = classify(byte) != CharClass::NotCounted;
        bool coded = CodeTable[foldByte(byte)].length != 0;
        if (counted != coded) return false;
        if (CodeTable[byte].length != 0 && foldByte(byte) != byte) return false;
    }
    return true;
}
static_assert(codesMatchAlphabet(), "the codes must cover exactly the characters the listing counts");

}  // namespace detail

/// The code of a folded byte; length 0 for a byte that is not sent.
constexpr MorseCode morseCode(unsigned char folded) { return detail::CodeTable[folded]; }

}  // namespace plor
