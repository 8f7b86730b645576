// The slot listing.
//
// A block of text becomes slots without a branch on its bytes. The portable
// code looks each byte up once: the lookup gives the two bytes it may write
// (the folded character and the filler) and how many of them count, both are
// stored and the write position moves by the count. The vector code does the
// same sixteen bytes at a time: it folds and classifies them, pairs every
// character with a filler, and packs away what does not count with shuffles.
// The slots are then cut into rows of 25 with fixed-size copies.
//
// Tallying by byte value would cost a counter update for every byte, which
// is slower than all the rest. Instead every byte gets a code from 0 to 63:
// its folded value less 0x20, or 63 (the code of the uncounted "_") for
// anything outside 0x20 to 0x5E, where no counted character lies. One counter
// update then serves two consecutive bytes: the counter of their pair of
// codes. The pairs are folded into one count per code from time to time and
// at the end.
#include "exam/listing.hpp"

#include "exam/report_head.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#if defined(__GNUC__) && defined(__x86_64__)
#define PLOR_HAVE_SSSE3 1
#include <immintrin.h>
#endif

namespace plor {
namespace {


// Bytes read from the input in one call.
constexpr std::size_t ReadBlock = 64 * 1024;
// Bytes turned into slots at a time: small enough that the slots stay in the
// first-level cache until they are cut into rows. Even, so that pairs of
// bytes never straddle two pieces.
constexpr std::size_t SlotChunk = 8 * 1024;
// Writers may store up to this many bytes past the slots they mean.
constexpr std::size_t Spill = 32;

constexpr int Codes = SlotListing::Codes;
constexpr unsigned char FirstCoded = 0x20;
constexpr int OutsideCode = Codes - 1;

constexpr std::array<unsigned char, 256> makeCodes() {
    std::array<unsigned char, 256> codes{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto offset = static_cast<unsigned char>(foldByte(static_cast<unsigned char>(b)) - FirstCoded);
        codes[b] = std::min(offset, static_cast<unsigned char>(OutsideCode));
    }
    return codes;
}

constexpr std::array<unsigned char, 256> CodeOf = makeCodes();

constexpr bool everyCountedCharacterHasItsOwnCode() {
    for (char c : RequiredSet) {
        auto folded = static_cast<unsigned char>(c);
        if (folded < FirstCoded || folded - FirstCoded >= OutsideCode) return false;
    }
    return true;
}
static_assert(everyCountedCharacterHasItsOwnCode());

// What one byte writes: its folded character, the filler, and in the third
// byte how many of the two are slots (0, 1 or 2). Four bytes, one load.
constexpr std::array<std::uint32_t, 256> makeSlotsOfByte() {
    std::array<std::uint32_t, 256> slots{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        auto width = static_cast<std::uint32_t>(slotWidth(classify(byte)));
        slots[b] = foldByte(byte) | std::uint32_t{static_cast<unsigned char>(Filler)} << 8 |
                   width << 16;
    }
    return slots;
}

constexpr std::array<std::uint32_t, 256> SlotsOfByte = makeSlotsOfByte();

// Stores the character and the filler (in memory order, on any byte order)
// and returns how many of them count.
inline std::size_t putSlots(std::uint32_t slots, char* at) {
    char both[2] = {static_cast<char>(slots & 0xFF), Filler};
    std::memcpy(at, both, 2);
    return slots >> 16;
}

inline unsigned pairOf(unsigned char first, unsigned char second) {
    return CodeOf[first] + Codes * unsigned{CodeOf[second]};
}

using PairTable = std::uint32_t[Codes * Codes];

std::size_t toSlotsPortable(const unsigned char* text, std::size_t size, char* slotText,
                            PairTable& pairs) {
    std::size_t used = 0;
    std::size_t i = 0;
    for (; i + 2 <= size; i += 2) {
        ++pairs[pairOf(text[i], text[i + 1])];
        used += putSlots(SlotsOfByte[text[i]], slotText + used);
        used += putSlots(SlotsOfByte[text[i + 1]], slotText + used);
    }
    if (i < size) {
        ++pairs[CodeOf[text[i]] + Codes * OutsideCode];
        used += putSlots(SlotsOfByte[text[i]], slotText + used);
    }
    return used;
}

#ifdef PLOR_HAVE_SSSE3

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
                n.low[low] |= static_cast<unsigned char>(
                    1 << (2 * (high - 2) + (c == CharClass::TwoSlot ? 1 : 0)));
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

__attribute__((target("ssse3"))) inline std::size_t packEight(__m128i bytes, unsigned mask,
                                                              char* at) {
    __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Pack.shuffle[mask]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(bytes, order));
    return Pack.count[mask];
}

__attribute__((target("ssse3"))) std::size_t toSlotsVector(const unsigned char* text,
                                                           std::size_t size, char* slotText,
                                                           PairTable& pairs) {
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i filler = _mm_set1_epi8(Filler);
    const __m128i zero = _mm_setzero_si128();
    const __m128i twoSlotBits = _mm_set1_epi8(static_cast<char>(TwoSlotBits));
    const __m128i firstCoded = _mm_set1_epi8(FirstCoded);
    const __m128i outsideCode = _mm_set1_epi8(static_cast<char>(OutsideCode));
    const __m128i pairWeights = _mm_set1_epi16(static_cast<short>(1 | Codes << 8));
    const __m128i lowTable = _mm_load_si128(reinterpret_cast<const __m128i*>(Nibbles.low));
    const __m128i highTable = _mm_load_si128(reinterpret_cast<const __m128i*>(Nibbles.high));

    std::size_t used = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Signed compares: bytes from 0x80 up are negative and never small letters.
        __m128i small = _mm_and_si128(_mm_cmpgt_epi8(raw, beforeA), _mm_cmpgt_epi8(afterZ, raw));
        __m128i folded = _mm_sub_epi8(raw, _mm_and_si128(small, caseBit));

        __m128i code = _mm_min_epu8(_mm_sub_epi8(folded, firstCoded), outsideCode);
        // Two moves out of the vector register and shifts: a round trip of
        // the codes through memory would stall on store forwarding.
        __m128i pairCodes = _mm_maddubs_epi16(code, pairWeights);
        auto front4 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pairCodes));
        auto back4 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairCodes, pairCodes)));
        for (int k = 0; k < 4; ++k) {
            ++pairs[front4 >> 16 * k & 0xFFFF];
            ++pairs[back4 >> 16 * k & 0xFFFF];
        }

        __m128i lowHalf = _mm_and_si128(folded, lowNibble);
        __m128i highHalf = _mm_and_si128(_mm_srli_epi16(folded, 4), lowNibble);
        __m128i classBits =
            _mm_and_si128(_mm_shuffle_epi8(lowTable, lowHalf), _mm_shuffle_epi8(highTable, highHalf));
        // Every character followed by a filler; of each pair, the character
        // is kept when it counts, the filler when the character takes two slots.
        __m128i dropCharacter = _mm_cmpeq_epi8(classBits, zero);
        __m128i dropFiller = _mm_cmpeq_epi8(_mm_and_si128(classBits, twoSlotBits), zero);
        __m128i front = _mm_unpacklo_epi8(folded, filler);
        __m128i back = _mm_unpackhi_epi8(folded, filler);
        auto frontKept = ~static_cast<unsigned>(
            _mm_movemask_epi8(_mm_unpacklo_epi8(dropCharacter, dropFiller)));
        auto backKept = ~static_cast<unsigned>(
            _mm_movemask_epi8(_mm_unpackhi_epi8(dropCharacter, dropFiller)));
        used += packEight(front, frontKept & 0xFF, slotText + used);
        used += packEight(_mm_srli_si128(front, 8), frontKept >> 8 & 0xFF, slotText + used);
        used += packEight(back, backKept & 0xFF, slotText + used);
        used += packEight(_mm_srli_si128(back, 8), backKept >> 8 & 0xFF, slotText + used);
    }
    return used + toSlotsPortable(text + i, size - i, slotText + used, pairs);
}

bool processorHasSsse3() { return __builtin_cpu_supports("ssse3"); }

#else

std::size_t toSlotsVector(const unsigned char* text, std::size_t size, char* slotText,
                          PairTable& pairs) {
    return toSlotsPortable(text, size, slotText, pairs);
}

bool processorHasSsse3() { return false; }

#endif

}  // namespace

SlotListing::SlotListing(ReportStream& report, SlotKernel kernel)
    : report_(report), vector_(kernel == SlotKernel::Fastest && processorHasSsse3()) {}

void SlotListing::writeHead() {
    writeReportHead(report_);
    writeRowPrefix(report_, 0);
}

void SlotListing::list(const unsigned char* text, std::size_t size) {
    char slotText[2 * SlotChunk + Spill];
    while (size > 0) {
        std::size_t chunk = std::min(size, SlotChunk);
        std::size_t used = vector_ ? toSlotsVector(text, chunk, slotText, pairs_)
                                   : toSlotsPortable(text, chunk, slotText, pairs_);
        writeRows(slotText, used);
        // A pair's counter goes up at most once every two bytes, so it
        // cannot overflow before 2^33 bytes; fold long before.
        bytesSinceFold_ += chunk;
        if (bytesSinceFold_ >= std::uint64_t{1} << 31) foldPairs();
        text += chunk;
        size -= chunk;
    }
}

// A row break and the next row's number follow the 25th slot of every row,
// even when no slot comes after it.
void SlotListing::breakRow() {
    nextRow_.advance();
    report_.commit(nextRow_.writeTo(report_.reserve(RowNumber::Room)));
}

void SlotListing::writeRows(const char* slotText, std::size_t size) {
    auto column = static_cast<std::size_t>(slots_ % RowLength);
    slots_ += static_cast<SlotCount>(size);
    if (column != 0) {
        std::size_t room = RowLength - column;
        std::size_t take = std::min(room, size);
        report_.write(slotText, take);
        slotText += take;
        size -= take;
        if (take == room) breakRow();
    }
    // Whole rows go straight into the report's buffer, a batch at a time,
    // each row as two copies of a fixed size; what a copy writes past its
    // row is overwritten by the next.
    constexpr std::size_t MostPerRow = RowLength + RowNumber::Room;
    constexpr std::size_t BatchRows = ReportStream::Capacity / MostPerRow - 1;
    while (size >= RowLength) {
        std::size_t rows = std::min(size / RowLength, BatchRows);
        char* const start = report_.reserve(rows * MostPerRow + Spill);
        char* out = start;
        RowNumber row = nextRow_;
        for (std::size_t r = 0; r < rows; ++r) {
            row.advance();
            std::memcpy(out, slotText, Spill);
            out += RowLength;
            out += row.writeTo(out);
            slotText += RowLength;
        }
        nextRow_ = row;
        report_.commit(static_cast<std::size_t>(out - start));
        size -= rows * RowLength;
    }
    report_.write(slotText, size);
}

namespace {

// Adds each pair's count to both of its characters.
void addPairs(const PairTable& pairs, std::uint64_t* counts) {
    for (int first = 0; first < Codes; ++first) {
        for (int second = 0; second < Codes; ++second) {
            counts[first] += pairs[first + Codes * second];
            counts[second] += pairs[first + Codes * second];
        }
    }
}

}  // namespace

void SlotListing::foldPairs() {
    addPairs(pairs_, counts_);
    std::memset(pairs_, 0, sizeof pairs_);
    bytesSinceFold_ = 0;
}

void SlotListing::tallyInto(TallyTable& tallies) const {
    std::uint64_t counts[Codes];
    std::copy(counts_, counts_ + Codes, counts);
    addPairs(pairs_, counts);
    for (char c : RequiredSet) {
        auto folded = static_cast<unsigned char>(c);
        tallies.add(folded, static_cast<std::int64_t>(counts[CodeOf[folded]]));
    }
}

ListingEnd writeListing(std::FILE* input, ReportStream& report, TallyTable& tallies,
                        SlotCount& slots) {
    SlotListing listing(report);
    listing.writeHead();
    tallies.clear();

    // Static, so that the block costs no stack and its pages are touched only
    // as far as the text fills them.
    static unsigned char block[ReadBlock];
    std::size_t got;
    while (!report.failed() && (got = std::fread(block, 1, sizeof block, input)) > 0)
        listing.list(block, got);

    listing.tallyInto(tallies);
    slots = listing.slots();
    return std::ferror(input) ? ListingEnd::ReadFailed : ListingEnd::TextEnded;
}

}  // namespace plor
