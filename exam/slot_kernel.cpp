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

SlotRun toSlotsPortable(const unsigned char* text, std::size_t size, char* slots, const UnseenCharacters& unseen) {
    std::size_t used = 0;
    unsigned hits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        hits |= unseen.byByte[text[i]];
        used += putSlots(SlotsOfByte[text[i]], slots + used);
    }
    return {used, hits != 0};
}

#ifdef PLOR_VECTOR_KERNEL

// glibc's loader has already asked the processor what it can do (and
// whether the system saves the wide registers); reading its answer costs
// nothing, where __builtin_cpu_supports pulls in libgcc's start-up code,
// whose cpuid instructions each trap to the hypervisor on a virtual
// machine and took about 4 % of a short report's time there.
#if defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
// The header is written for C, whose _Bool GCC also knows in C++; clang
// needs to be told.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define PLOR_CPU_HAS(glibc_name, gcc_name) CPU_FEATURE_ACTIVE(glibc_name)
#else
#define PLOR_CPU_HAS(glibc_name, gcc_name) __builtin_cpu_supports(gcc_name)
#endif

bool slotKernelAvailable(SlotKernel kernel) {
    switch (kernel) {
        case SlotKernel::Portable: return true;
        case SlotKernel::Vector: return PLOR_CPU_HAS(SSSE3, "ssse3");
        case SlotKernel::Wide:
#ifdef PLOR_WIDE_KERNEL
            return PLOR_CPU_HAS(AVX512F, "avx512f") && PLOR_CPU_HAS(AVX512BW, "avx512bw") &&
                   PLOR_CPU_HAS(AVX512_VBMI, "avx512vbmi") && PLOR_CPU_HAS(AVX512_VBMI2, "avx512vbmi2") &&
                   PLOR_CPU_HAS(BMI2, "bmi2") && PLOR_CPU_HAS(POPCNT, "popcnt");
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
        case SlotKernel::Wide: return toSlotsWide(text, size, slots, unseen);
#endif
        case SlotKernel::Vector: return toSlotsVector(text, size, slots, unseen);
        default: return toSlotsPortable(text, size, slots, unseen);
    }
}

#else

bool slotKernelAvailable(SlotKernel kernel) { return kernel == SlotKernel::Portable; }

SlotRun toSlots(SlotKernel, const unsigned char* text, std::size_t size, char* slots, const UnseenCharacters& unseen) {
    return toSlotsPortable(text, size, slots, unseen);
}

#endif

}  // namespace plor::exam
