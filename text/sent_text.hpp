// A text reduced to what the test sends: the counted characters, folded to
// capitals, exactly as the listing counts them, and what stands before each
// when the text is keyed. Every job that holds a text holds it as this: the
// recording keys it, the grading compares it, the composer measures its own
// text with it.
//
// Whitespace between two sent characters makes a word gap; any other byte
// that is not sent is skipped and makes no gap, so `JO(ANN)` sends `JOANN`.
// Letters written between `<` and `>` (2 to 7 of them, any case, nothing
// else inside) are a prosign such as <SK>: they are counted as the letters
// they are, as the exam counts them, and keyed run together as one
// character.
//
// The text arrives in blocks of any size, as it is read. It is held in
// memory, so its length is capped: past the cap nothing more is stored, the
// text is marked too long, and the caller stops reading at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/alphabet.hpp"
#include "text/prosign.hpp"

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

/// What is keyed before a sent character: nothing before the first, the gap
/// between characters, a word gap, or only the gap between elements inside a
/// prosign.
enum class Gap : std::uint8_t { None, Character, Word, Joined };

class SentText {
public:
    /// The most sent characters a text may have unless the job sets a cap of
    /// its own (the record job keeps more: recording.hpp).
    static constexpr std::size_t MaxCharacters = std::size_t{1} << 22;

    explicit SentText(std::size_t most = MaxCharacters) : most_(most) {}

    /// Adds the sent characters of the next block of the text. Returns false
    /// once the text has more than `most` sent characters: the caller stops
    /// reading, and from then on nothing more is looked at.
    [[nodiscard]] bool add(const unsigned char* bytes, std::size_t size);
    [[nodiscard]] bool add(std::string_view text) {
        return add(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }

    /// True once the text has more sent characters than it may hold.
    bool tooLong() const { return tooLong_; }

    /// The most sent characters this text may hold.
    std::size_t most() const { return most_; }

    /// The sent characters, folded, in order.
    std::string_view characters() const { return characters_; }
    std::size_t size() const { return characters_.size(); }

    /// What is keyed before the character at `index`.
    Gap gapBefore(std::size_t index) const { return gaps_[index]; }

    /// Slots the characters take in the listing: the test's length.
    SlotCount slots() const { return slots_; }

    /// Prosigns read: each is written with two brackets that are not sent.
    std::size_t prosigns() const { return prosigns_; }

private:
    void addCharacter(unsigned char folded);
    void seeProsignByte(unsigned char byte);

    std::size_t most_;
    std::string characters_;
    std::vector<Gap> gaps_;
    SlotCount slots_ = 0;
    std::size_t prosigns_ = 0;
    bool tooLong_ = false;
    bool wordGapPending_ = false;
    // A prosign being read, its first letter at `prosignStart_`.
    ProsignRule prosign_;
    std::size_t prosignStart_ = 0;
};

}  // namespace plor
