// The vector kernel: sixteen bytes at a time it folds and classifies them,
// pairs every character with a filler, and packs away what does not count
// with shuffles. Built only for x86-64; it runs where the processor has
// SSSE3, which slotKernelAvailable tells.
#include <immintrin.h>

#include "exam/slot_kernel.hpp"

namespace plor::exam {
namespace {

// The class of a folded byte from its two halves: the table of the low four
// bits gives a bit for each high half that makes a counted character with
// it, and the table of the high four bits selects that half's bits. Bits
// 0, 2, 4, 6 mark one-slot characters with the high halves 2 to 5, bits 1, 3,
// 5, 7 two-slot ones; no counted character has another high half.
struct NibbleClasses {
    alignas(16) unsigned char low[16];
    alignas(16) unsigned char high[16];
};

constexpr NibbleClasses makeNibbleClasses() {
    NibbleClasses n{};
    for (int high = 2; high <= 5; ++high) {
        n.high[high] = static_cast<unsigned char>(3 << 2 * (high - 2));
        for (int low = 0; low < 16; ++low) {
            CharClass c = classify(static_cast<unsigned char>(high << 4 | low));
            if (c != CharClass::NotCounted)
                n.low[low] |= static_cast<unsigned char>(1 << (2 * (high - 2) + (c == CharClass::TwoSlot ? 1 : 0)));
        }
    }
    return n;
}

constexpr NibbleClasses Nibbles = makeNibbleClasses();
constexpr unsigned char TwoSlotBits = 0xAA;

// The shuffle that packs the bytes of an 8-byte group whose bits are set in
// the mask to its front, and how many there are.
struct Packers {
    alignas(16) unsigned char shuffle[256][8];
    unsigned char count[256];
};

constexpr Packers makePackers() {
    Packers p{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (mask >> bit & 1) p.shuffle[mask][n++] = static_cast<unsigned char>(bit);
        for (int rest = n; rest < 8; ++rest) p.shuffle[mask][rest] = 0x80;
        p.count[mask] = static_cast<unsigned char>(n);
    }
    return p;
}

constexpr Packers Pack = makePackers();

__attribute__((target("ssse3"))) inline std::size_t packEight(__m128i bytes, unsigned mask, char* at) {
    __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pack.shuffle[mask]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(bytes, order));
    return Pack.count[mask];
}

}  // namespace

__attribute__((target("ssse3"))) SlotRun toSlotsVector(const unsigned char* text, std::size_t size, char* slots,
                                                       const UnseenCharacters& unseen) {
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i filler = _mm_set1_epi8(Filler);
    const __m128i zero = _mm_setzero_si128();
    const __m128i twoSlotBits = _mm_set1_epi8(static_cast<char>(TwoSlotBits));
    const __m128i lowTable = _mm_load_si128(reinterpret_cast<const __m128i*>(Nibbles.low));
    const __m128i highTable = _mm_load_si128(reinterpret_cast<const __m128i*>(Nibbles.high));
    const __m128i lowUnseen = _mm_load_si128(reinterpret_cast<const __m128i*>(unseen.lowHalves));
    const __m128i highUnseen = _mm_load_si128(reinterpret_cast<const __m128i*>(unseen.highHalves));
    __m128i hits = zero;

    std::size_t used = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Signed compares: bytes from 0x80 up are negative and never small letters.
        __m128i small = _mm_and_si128(_mm_cmpgt_epi8(raw, beforeA), _mm_cmpgt_epi8(afterZ, raw));
        __m128i folded = _mm_sub_epi8(raw, _mm_and_si128(small, caseBit));

        __m128i lowHalf = _mm_and_si128(folded, lowNibble);
        __m128i highHalf = _mm_and_si128(_mm_srli_epi16(folded, 4), lowNibble);
        __m128i classBits = _mm_and_si128(_mm_shuffle_epi8(lowTable, lowHalf), _mm_shuffle_epi8(highTable, highHalf));
        hits = _mm_or_si128(
            hits, _mm_and_si128(_mm_shuffle_epi8(lowUnseen, lowHalf), _mm_shuffle_epi8(highUnseen, highHalf)));
        // Every character followed by a filler; of each pair, the character
        // is kept when it counts, the filler when the character takes two slots.
        __m128i dropCharacter = _mm_cmpeq_epi8(classBits, zero);
        __m128i dropFiller = _mm_cmpeq_epi8(_mm_and_si128(classBits, twoSlotBits), zero);
        __m128i front = _mm_unpacklo_epi8(folded, filler);
        __m128i back = _mm_unpackhi_epi8(folded, filler);
        auto frontKept = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_unpacklo_epi8(dropCharacter, dropFiller)));
        auto backKept = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_unpackhi_epi8(dropCharacter, dropFiller)));
        used += packEight(front, frontKept & 0xFF, slots + used);
        used += packEight(_mm_srli_si128(front, 8), frontKept >> 8 & 0xFF, slots + used);
        used += packEight(back, backKept & 0xFF, slots + used);
        used += packEight(_mm_srli_si128(back, 8), backKept >> 8 & 0xFF, slots + used);
    }
    SlotRun rest = toSlotsPortable(text + i, size - i, slots + used, unseen);
    bool sawUnseen = _mm_movemask_epi8(_mm_cmpeq_epi8(hits, zero)) != 0xFFFF;
    return {used + rest.slots, sawUnseen || rest.sawUnseen};
}

}  // namespace plor::exam
