// The wide kernel: sixty-four bytes at a time it folds and classifies them
// as the vector kernel does, then spreads each half of them over a register
// with a filler after every character, and packs away what does not count
// with one compress instruction (VBMI2). Built only for x86-64; it runs
// where the processor has the AVX-512 byte instructions, which
// slotKernelAvailable tells.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "exam/slot_kernel.hpp"

namespace plor::exam {
namespace {

// The class tables of the vector kernel, once for each 16-byte lane: the low
// half-byte's table gives a bit for each high half that makes a counted
// character with it (bits 0, 2, 4, 6 one-slot, 1, 3, 5, 7 two-slot, for the
// high halves 2 to 5), and the high half's table selects that half's bits.
struct LaneTables {
    alignas(64) unsigned char low[64];
    alignas(64) unsigned char high[64];
    alignas(64) unsigned char spread[2][64];  // the permutations that put byte k at 2k
};

constexpr LaneTables makeLaneTables() {
    LaneTables t{};
    for (int high = 2; high <= 5; ++high)
        for (int low = 0; low < 16; ++low) {
            CharClass c = classify(static_cast<unsigned char>(high << 4 | low));
            if (c == CharClass::NotCounted) continue;
            for (int lane = 0; lane < 4; ++lane)
                t.low[16 * lane + low] |=
                    static_cast<unsigned char>(1 << (2 * (high - 2) + (c == CharClass::TwoSlot ? 1 : 0)));
        }
    for (int lane = 0; lane < 4; ++lane)
        for (int high = 2; high <= 5; ++high)
            t.high[16 * lane + high] = static_cast<unsigned char>(3 << 2 * (high - 2));
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k < 64; ++k) t.spread[half][k] = static_cast<unsigned char>(32 * half + k / 2);
    return t;
}

constexpr LaneTables Tables = makeLaneTables();
constexpr unsigned char TwoSlotBits = 0xAA;
constexpr std::uint64_t EvenBits = 0x5555555555555555;
constexpr std::uint64_t OddBits = 0xAAAAAAAAAAAAAAAA;

#define PLOR_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

// Packs the kept slots of one half (32 characters, each with its filler) to
// `at` and returns how many there are. The store is always of 64 bytes.
PLOR_WIDE inline std::size_t packHalf(__m512i pairs, std::uint64_t counted, std::uint64_t twoSlot, char* at) {
    std::uint64_t kept = _pdep_u64(counted, EvenBits) | _pdep_u64(twoSlot, OddBits);
    _mm512_storeu_si512(at, _mm512_maskz_compress_epi8(kept, pairs));
    return static_cast<std::size_t>(_mm_popcnt_u64(kept));
}

}  // namespace

PLOR_WIDE SlotRun toSlotsWide(const unsigned char* text, std::size_t size, char* slots,
                              const UnseenCharacters& unseen) {
    const __m512i lowNibble = _mm512_set1_epi8(0x0F);
    const __m512i smallA = _mm512_set1_epi8('a');
    const __m512i letters = _mm512_set1_epi8(26);
    const __m512i caseBit = _mm512_set1_epi8(0x20);
    const __m512i filler = _mm512_set1_epi8(Filler);
    const __m512i twoSlotBits = _mm512_set1_epi8(static_cast<char>(TwoSlotBits));
    const __m512i lowTable = _mm512_load_si512(Tables.low);
    const __m512i highTable = _mm512_load_si512(Tables.high);
    const __m512i spreadFront = _mm512_load_si512(Tables.spread[0]);
    const __m512i spreadBack = _mm512_load_si512(Tables.spread[1]);
    const __m512i lowUnseen =
        _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(unseen.lowHalves)));
    const __m512i highUnseen =
        _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(unseen.highHalves)));
    __mmask64 hits = 0;

    std::size_t used = 0;
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m512i raw = _mm512_loadu_si512(text + i);
        __mmask64 small = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(raw, smallA), letters);
        __m512i folded = _mm512_mask_sub_epi8(raw, small, raw, caseBit);

        __m512i lowHalf = _mm512_and_si512(folded, lowNibble);
        __m512i highHalf = _mm512_and_si512(_mm512_srli_epi16(folded, 4), lowNibble);
        __m512i classBits =
            _mm512_and_si512(_mm512_shuffle_epi8(lowTable, lowHalf), _mm512_shuffle_epi8(highTable, highHalf));
        hits |=
            _mm512_test_epi8_mask(_mm512_shuffle_epi8(lowUnseen, lowHalf), _mm512_shuffle_epi8(highUnseen, highHalf));
        __mmask64 counted = _mm512_test_epi8_mask(classBits, classBits);
        __mmask64 twoSlot = _mm512_test_epi8_mask(classBits, twoSlotBits);

        // Byte k of a half goes to 2k, its filler to 2k + 1.
        __m512i front = _mm512_mask_permutexvar_epi8(filler, EvenBits, spreadFront, folded);
        __m512i back = _mm512_mask_permutexvar_epi8(filler, EvenBits, spreadBack, folded);
        used += packHalf(front, counted & 0xFFFFFFFF, twoSlot & 0xFFFFFFFF, slots + used);
        used += packHalf(back, counted >> 32, twoSlot >> 32, slots + used);
    }
    SlotRun rest = toSlotsPortable(text + i, size - i, slots + used, unseen);
    return {used + rest.slots, hits != 0 || rest.sawUnseen};
}

}  // namespace plor::exam
