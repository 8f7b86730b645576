// The portable kernel, the choice of kernel, and the record of the characters
// seen. The portable kernel looks each byte up once: the lookup gives the two
// bytes it may write (the folded character and the filler) and how many of
// them count; both are stored and the write position moves by the count.
#include "exam/slot_kernel.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace plor::exam {
namespace {

// What one byte writes: its folded character, and in the third byte how
// many slots it takes (0, 1 or 2). Four bytes, one load.
constexpr std::array<std::uint32_t, 256> makeSlotsOfByte() {
    std::array<std::uint32_t, 256> slots{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        auto width = static_cast<std::uint32_t>(slotWidth(classify(byte)));
        slots[b] = foldByte(byte) | width << 16;
    }
    return slots;
}

constexpr std::array<std::uint32_t, 256> SlotsOfByte = makeSlotsOfByte();

// Stores the character and the filler and returns how many of them count.
inline std::size_t putSlots(std::uint32_t slots, char* at) {
    char both[2] = {static_cast<char>(slots & 0xFF), Filler};
    std::memcpy(at, both, 2);
    return slots >> 16;
}

}  // namespace

UnseenCharacters::UnseenCharacters() {
    for (char c : RequiredSet) {
        auto folded = static_cast<unsigned char>(c);
        lowHalves[folded & 0x0F] |= static_cast<unsigned char>(1 << ((folded >> 4) - 2));
    }
    for (int high = 2; high <= 5; ++high) highHalves[high] = static_cast<unsigned char>(1 << (high - 2));
    for (std::size_t b = 0; b < 256; ++b)
        if (classify(static_cast<unsigned char>(b)) != CharClass::NotCounted) byByte[b] = 1;
}

void UnseenCharacters::see(const unsigned char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (byByte[text[i]] != 0) remember(foldByte(text[i]));
}

void UnseenCharacters::remember(unsigned char folded) {
    seen_[folded] = 1;
    lowHalves[folded & 0x0F] &= static_cast<unsigned char>(~(1 << ((folded >> 4) - 2)));
    // The bytes that fold to a capital are the capital and its small letter.
    byByte[folded] = 0;
    if (folded >= 'A' && folded <= 'Z') byByte[folded + ('a' - 'A')] = 0;
}

SlotRun toSlotsPortable(const unsigned char* text, std::size_t size, char* slots,
                        const UnseenCharacters& unseen) {
    std::size_t used = 0;
    unsigned hits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        hits |= unseen.byByte[text[i]];
        used += putSlots(SlotsOfByte[text[i]], slots + used);
    }
    return {used, hits != 0};
}

#ifdef PLOR_VECTOR_KERNEL

bool slotKernelAvailable(SlotKernel kernel) {
    switch (kernel) {
    case SlotKernel::Portable:
        return true;
    case SlotKernel::Vector:
        return __builtin_cpu_supports("ssse3");
    case SlotKernel::Wide:
#ifdef PLOR_WIDE_KERNEL
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    }
    return false;
}

SlotRun toSlots(SlotKernel kernel, const unsigned char* text, std::size_t size, char* slots,
                const UnseenCharacters& unseen) {
    switch (kernel) {
#ifdef PLOR_WIDE_KERNEL
    case SlotKernel::Wide:
        return toSlotsWide(text, size, slots, unseen);
#endif
    case SlotKernel::Vector:
        return toSlotsVector(text, size, slots, unseen);
    default:
        return toSlotsPortable(text, size, slots, unseen);
    }
}

#else

bool slotKernelAvailable(SlotKernel kernel) { return kernel == SlotKernel::Portable; }

SlotRun toSlots(SlotKernel, const unsigned char* text, std::size_t size, char* slots,
                const UnseenCharacters& unseen) {
    return toSlotsPortable(text, size, slots, unseen);
}

#endif

}  // namespace plor::exam
