// How a block of text becomes slots, and how the listing learns which
// counted characters the text holds.
//
// A kernel turns bytes into the slot text of the listing without a branch on
// the bytes: each counted character becomes itself, or itself and the filler,
// and everything else vanishes. Three kernels give the same slots: portable
// code, vector code for x86-64 processors with SSSE3, and wide vector code
// for those with the AVX-512 byte instructions (VBMI2).
//
// The report tells which required characters a text holds, never how often,
// so the kernels count nothing. They only say whether a block holds any
// character that has not been seen yet; the listing then finds which ones in
// that block by a plain scan and looks no more for them. Each such scan sees
// at least one new character, so there are at most 43 of them in a text.
#pragma once

#include <cstddef>

#include "text/alphabet.hpp"

namespace plor::exam {

enum class SlotKernel { Portable, Vector, Wide };

/// True when this build and this processor can run `kernel`.
bool slotKernelAvailable(SlotKernel kernel);

/// The counted characters not seen so far, as the kernels test bytes against
/// them: a table by byte for the portable kernel, and for the vector kernels
/// two tables by half-byte of the folded byte (the low half's gives a bit for
/// each high half that makes an unseen character with it, the high half's
/// selects that bit; every counted character has a high half from 2 to 5).
class UnseenCharacters {
public:
    UnseenCharacters();

    /// Marks every counted character of `text` as seen.
    void see(const unsigned char* text, std::size_t size);

    bool isSeen(unsigned char folded) const { return seen_[folded] != 0; }

    alignas(16) unsigned char lowHalves[16] = {};
    alignas(16) unsigned char highHalves[16] = {};
    unsigned char byByte[256] = {};  // nonzero for a byte whose folded value is unseen

private:
    void remember(unsigned char folded);

    unsigned char seen_[256] = {};
};

/// Kernels may store up to this many bytes past the slots they mean.
inline constexpr std::size_t SlotSpill = 64;

struct SlotRun {
    std::size_t slots;  // slots written
    bool sawUnseen;     // the text held a character `unseen` had not seen
};

/// Writes the slots of `size` bytes of text at `slots`, which has room for
/// 2 * size + SlotSpill bytes, and tells whether the text holds a character
/// that `unseen` has not seen. `kernel` must be available.
SlotRun toSlots(SlotKernel kernel, const unsigned char* text, std::size_t size, char* slots,
                const UnseenCharacters& unseen);

/// The portable kernel, which the vector kernels also use for the last few
/// bytes of a block.
SlotRun toSlotsPortable(const unsigned char* text, std::size_t size, char* slots, const UnseenCharacters& unseen);

/// The vector kernel, in builds for x86-64 only; the processor must have SSSE3.
SlotRun toSlotsVector(const unsigned char* text, std::size_t size, char* slots, const UnseenCharacters& unseen);

/// The wide kernel, in builds for x86-64 only; the processor must have
/// AVX-512 F, BW, VBMI and VBMI2.
SlotRun toSlotsWide(const unsigned char* text, std::size_t size, char* slots, const UnseenCharacters& unseen);

}  // namespace plor::exam
