// A text reduced to the characters the test sends: folded to capitals, only
// the 43 counted characters kept, exactly as the listing counts them. The
// grading compares these, never the bytes as typed.
//
// The text arrives in blocks of any size, as it is read. It is held in
// memory (the grading needs all of it), so its length is capped: past the cap
// nothing more is stored and the text is marked too long to grade.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/alphabet.hpp"

namespace plor {

/// The number of different sent characters.
inline constexpr int SentAlphabetSize = static_cast<int>(RequiredSet.size());

namespace detail {

constexpr std::array<std::uint8_t, 256> makeSentCodes() {
    std::array<std::uint8_t, 256> codes{};
    for (auto& code : codes) code = 0xFF;
    for (std::size_t at = 0; at < RequiredSet.size(); ++at)
        codes[static_cast<unsigned char>(RequiredSet[at])] = static_cast<std::uint8_t>(at);
    return codes;
}

inline constexpr std::array<std::uint8_t, 256> SentCodes = makeSentCodes();

}  // namespace detail

/// A sent character (folded and counted) numbered from 0 to SentAlphabetSize - 1,
/// so that tables with an entry per character stay small.
constexpr std::uint8_t sentCode(unsigned char folded) { return detail::SentCodes[folded]; }

/// Slots a sent character takes: 1, or 2 for a digit and each of , . ?
constexpr int sentWidth(unsigned char folded) { return slotWidth(classify(folded)); }

class SentText {
public:
    /// The most sent characters a text may have and still be graded.
    static constexpr std::size_t MaxCharacters = std::size_t{1} << 20;

    /// Adds the sent characters of the next block of the text. Returns false
    /// once the text has more than MaxCharacters; from then on the block is
    /// not even looked at, so memory stays bounded however long the text.
    bool add(const unsigned char* bytes, std::size_t size);

    /// True once the text has more than MaxCharacters sent characters.
    bool tooLong() const { return tooLong_; }

    /// The sent characters, folded, in order (at most MaxCharacters of them).
    std::string_view characters() const { return characters_; }

    /// Slots the stored characters take in the listing.
    SlotCount slots() const { return slots_; }

private:
    std::string characters_;
    SlotCount slots_ = 0;
    bool tooLong_ = false;
};

}  // namespace plor
