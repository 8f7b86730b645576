// The slot listing. Each byte is looked up once: the lookup gives the two
// bytes it may write (the folded character and the filler) and how many of
// them count. Both are stored unconditionally and the write position moves by
// the count, so the loop has no branch that depends on the text.
#include "exam/listing.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace plor {
namespace {

constexpr std::string_view Banner = "- ORSENTIK ver 2.0,  04/15/89 -\n";
constexpr std::string_view Ruler = "      ....5...10...15...20...25\n";
constexpr int PrefixWidth = 5;

// Bytes read from the input in one call.
constexpr std::size_t ReadBlock = 128 * 1024;
// Bytes turned into slots at a time: small enough that the slots stay in the
// first-level cache until they are cut into rows.
constexpr std::size_t SlotChunk = 8 * 1024;

struct SlotPair {
    char text[2];       // the folded character, then the filler
    unsigned char width;  // how many of the two are slots: 0, 1 or 2
};

constexpr std::array<SlotPair, 256> makeSlotPairs() {
    std::array<SlotPair, 256> pairs{};
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        pairs[b] = SlotPair{{static_cast<char>(foldByte(byte)), Filler},
                            static_cast<unsigned char>(slotWidth(classify(byte)))};
    }
    return pairs;
}

constexpr std::array<SlotPair, 256> SlotPairs = makeSlotPairs();

void writeRowPrefix(ReportStream& report, SlotCount slots) {
    report.writeNumber(static_cast<std::uint64_t>(slots), PrefixWidth);
    report.put(' ');
}

}  // namespace

void SlotListing::writeHead() {
    report_.write(Banner);
    report_.write("\n");
    report_.write(Ruler);
    writeRowPrefix(report_, slots_);
}

void SlotListing::list(const unsigned char* text, std::size_t size) {
    char slotText[2 * SlotChunk];
    while (size > 0) {
        std::size_t chunk = std::min(size, SlotChunk);
        std::size_t used = 0;
        for (std::size_t i = 0; i < chunk; ++i) {
            const SlotPair& pair = SlotPairs[text[i]];
            ++seen_[text[i]];
            std::memcpy(slotText + used, pair.text, 2);
            used += pair.width;
        }
        writeRows(slotText, used);
        text += chunk;
        size -= chunk;
    }
}

// Cuts the slots into rows: a row break and the next row's number follow the
// 25th slot of every row, even when no slot comes after it.
void SlotListing::writeRows(const char* slotText, std::size_t size) {
    while (size > 0) {
        auto room = static_cast<std::size_t>(RowLength - slots_ % RowLength);
        std::size_t take = std::min(room, size);
        report_.write(slotText, take);
        slots_ += static_cast<SlotCount>(take);
        slotText += take;
        size -= take;
        if (take == room) {
            report_.put('\n');
            writeRowPrefix(report_, slots_);
        }
    }
}

void SlotListing::tallyInto(TallyTable& tallies) const {
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        if (classify(byte) != CharClass::NotCounted)
            tallies.add(foldByte(byte), static_cast<std::int64_t>(seen_[b]));
    }
}

ListingEnd writeListing(std::FILE* input, ReportStream& report, TallyTable& tallies,
                        SlotCount& slots) {
    SlotListing listing(report);
    listing.writeHead();
    tallies.clear();

    static unsigned char block[ReadBlock];
    std::size_t got;
    while (!report.failed() && (got = std::fread(block, 1, sizeof block, input)) > 0)
        listing.list(block, got);

    listing.tallyInto(tallies);
    slots = listing.slots();
    return std::ferror(input) ? ListingEnd::ReadFailed : ListingEnd::TextEnded;
}

}  // namespace plor
