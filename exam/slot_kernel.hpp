// How a block of text becomes slots, and how its characters are tallied on
// the way.
//
// A kernel turns bytes into the slot text of the listing without a branch on
// the bytes: each counted character becomes itself, or itself and the filler,
// and everything else vanishes. Two kernels give the same slots and tallies:
// portable code, and vector code for x86-64 processors with SSSE3.
//
// Tallying by byte value would cost a counter update for every byte, which
// is slower than all the rest. Instead each byte gets a tally index from 0 to
// 63: its folded value less 0x20, or 63 (the index of the uncounted "_") for
// anything outside 0x20 to 0x5E, where no counted character lies. One counter
// update then serves two consecutive bytes: the counter of their pair of
// indexes. The pairs are folded into one count per index from time to time
// and at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "text/alphabet.hpp"

namespace plor {

enum class SlotKernel { Portable, Vector };

/// True when this build and this processor can run the vector kernel.
bool vectorKernelAvailable();

inline constexpr int TallyIndexes = 64;
inline constexpr unsigned char FirstTallied = 0x20;
inline constexpr int OutsideIndex = TallyIndexes - 1;

namespace detail {

constexpr std::array<unsigned char, 256> makeTallyIndexes() {
    std::array<unsigned char, 256> indexes{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto offset = static_cast<unsigned char>(foldByte(static_cast<unsigned char>(b)) - FirstTallied);
        indexes[b] = offset < OutsideIndex ? offset : static_cast<unsigned char>(OutsideIndex);
    }
    return indexes;
}

constexpr bool everyCountedCharacterHasItsOwnIndex() {
    for (char c : RequiredSet) {
        auto folded = static_cast<unsigned char>(c);
        if (folded < FirstTallied || folded - FirstTallied >= OutsideIndex) return false;
    }
    return true;
}
static_assert(everyCountedCharacterHasItsOwnIndex());

}  // namespace detail

/// The tally index of every byte value.
inline constexpr std::array<unsigned char, 256> TallyIndexOf = detail::makeTallyIndexes();

/// Occurrences by pairs of consecutive bytes: one counter for each pair of
/// tally indexes, and 64-bit totals per index that the pairs are folded into
/// before any counter can overflow. (16-bit counters would halve the table,
/// but their increments measured slower.)
class PairTally {
public:
    using Counter = std::uint32_t;

    /// A pair's counter goes up at most once every two bytes.
    static constexpr std::uint64_t SafeFoldInterval = 2 * std::uint64_t{std::numeric_limits<Counter>::max()};

    /// `foldInterval` is the bytes counted between folds, at most SafeFoldInterval.
    explicit PairTally(std::uint64_t foldInterval = SafeFoldInterval) : foldInterval_(foldInterval) {}

    /// The pair counters, ready to count `bytes` more bytes of text, at
    /// most the fold interval, without overflow.
    Counter* pairsFor(std::size_t bytes) {
        if (sinceFold_ + bytes > foldInterval_) fold();
        sinceFold_ += bytes;
        return pairs_;
    }

    std::uint64_t foldInterval() const { return foldInterval_; }

    /// Occurrences of `folded` so far.
    std::uint64_t total(unsigned char folded) const;

    static std::size_t pairIndex(unsigned first, unsigned second) {
        return first + TallyIndexes * std::size_t{second};
    }

private:
    void fold();

    Counter pairs_[TallyIndexes * TallyIndexes] = {};
    std::uint64_t totals_[TallyIndexes] = {};
    std::uint64_t sinceFold_ = 0;
    std::uint64_t foldInterval_;
};

/// Kernels may store up to this many bytes past the slots they mean.
inline constexpr std::size_t SlotSpill = 32;

/// Writes the slots of `size` bytes of text at `slots`, which has room for
/// 2 * size + SlotSpill bytes, counts the bytes into `pairs`, and returns how
/// many slots were written.
std::size_t toSlots(SlotKernel kernel, const unsigned char* text, std::size_t size, char* slots,
                    PairTally::Counter* pairs);

/// The portable kernel, which the vector kernel also uses for the last few
/// bytes of a block.
std::size_t toSlotsPortable(const unsigned char* text, std::size_t size, char* slots,
                            PairTally::Counter* pairs);

/// The vector kernel, in builds for x86-64 only; the processor must have SSSE3.
std::size_t toSlotsVector(const unsigned char* text, std::size_t size, char* slots,
                          PairTally::Counter* pairs);

}  // namespace plor
