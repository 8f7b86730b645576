// The portable kernel, the choice of kernel, and the folding of the pair
// tally. The portable kernel looks each byte up once: the lookup gives the
// two bytes it may write (the folded character and the filler) and how many
// of them count; both are stored and the write position moves by the count.
#include "exam/slot_kernel.hpp"

#include <cstring>

namespace plor {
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

inline std::size_t pairOf(unsigned char first, unsigned char second) {
    return PairTally::pairIndex(TallyIndexOf[first], TallyIndexOf[second]);
}

}  // namespace

std::size_t toSlotsPortable(const unsigned char* text, std::size_t size, char* slots,
                            PairTally::Counter* pairs) {
    std::size_t used = 0;
    std::size_t i = 0;
    for (; i + 2 <= size; i += 2) {
        ++pairs[pairOf(text[i], text[i + 1])];
        used += putSlots(SlotsOfByte[text[i]], slots + used);
        used += putSlots(SlotsOfByte[text[i + 1]], slots + used);
    }
    if (i < size) {
        // A last odd byte is paired with the uncounted index.
        ++pairs[PairTally::pairIndex(TallyIndexOf[text[i]], OutsideIndex)];
        used += putSlots(SlotsOfByte[text[i]], slots + used);
    }
    return used;
}

#ifdef PLOR_VECTOR_KERNEL

bool vectorKernelAvailable() { return __builtin_cpu_supports("ssse3"); }

std::size_t toSlots(SlotKernel kernel, const unsigned char* text, std::size_t size, char* slots,
                    PairTally::Counter* pairs) {
    return kernel == SlotKernel::Vector ? toSlotsVector(text, size, slots, pairs)
                                        : toSlotsPortable(text, size, slots, pairs);
}

#else

bool vectorKernelAvailable() { return false; }

std::size_t toSlots(SlotKernel, const unsigned char* text, std::size_t size, char* slots,
                    PairTally::Counter* pairs) {
    return toSlotsPortable(text, size, slots, pairs);
}

#endif

// Each pair adds to both of its characters. Taken a second index at a time,
// the pairs lie side by side in memory and the sums vectorise.
void PairTally::fold() {
    for (unsigned second = 0; second < TallyIndexes; ++second) {
        Counter* pairs = pairs_ + pairIndex(0, second);
        std::uint64_t asSecond = 0;
        for (unsigned first = 0; first < TallyIndexes; ++first) {
            totals_[first] += pairs[first];
            asSecond += pairs[first];
        }
        totals_[second] += asSecond;
    }
    std::memset(pairs_, 0, sizeof pairs_);
    sinceFold_ = 0;
}

std::uint64_t PairTally::total(unsigned char folded) const {
    unsigned index = TallyIndexOf[folded];
    std::uint64_t sum = totals_[index];
    for (unsigned other = 0; other < TallyIndexes; ++other) {
        sum += pairs_[pairIndex(index, other)];
        sum += pairs_[pairIndex(other, index)];
    }
    return sum;
}

}  // namespace plor
