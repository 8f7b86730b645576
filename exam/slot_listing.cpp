// The listing: blocks of text become slots through a kernel, and the slots
// are cut into rows of 25 with fixed-size copies.
#include "exam/slot_listing.hpp"

#include <algorithm>
#include <cstring>

#include "exam/listing.hpp"
#include "text/report_head.hpp"
#include "text/unsent_notes.hpp"

namespace plor::exam {

SlotKernel fastestSlotKernel() {
    for (SlotKernel kernel : {SlotKernel::Wide, SlotKernel::Vector})
        if (slotKernelAvailable(kernel)) return kernel;
    return SlotKernel::Portable;
}

SlotListing::SlotListing(OutputStream& report, SlotKernel kernel)
    : report_(report), kernel_(slotKernelAvailable(kernel) ? kernel : SlotKernel::Portable) {}

void SlotListing::writeHead() {
    writeReportHead(report_);
    writeRowPrefix(report_, 0);
}

void SlotListing::list(const unsigned char* text, std::size_t size) {
    while (size > 0) {
        std::size_t chunk = std::min(size, SlotChunk);
        SlotRun run = toSlots(kernel_, text, chunk, slotText_, unseen_);
        if (run.sawUnseen) unseen_.see(text, chunk);
        writeRows(slotText_, run.slots);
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
    constexpr std::size_t RowCopy = 32;
    constexpr std::size_t MaxPerRow = RowLength + RowNumber::Room;
    constexpr std::size_t BatchRows = OutputStream::Capacity / MaxPerRow - 1;
    while (size >= RowLength) {
        std::size_t rows = std::min(size / RowLength, BatchRows);
        char* const start = report_.reserve(rows * MaxPerRow + RowCopy);
        char* out = start;
        RowNumber row = nextRow_;
        for (std::size_t r = 0; r < rows; ++r) {
            row.advance();
            std::memcpy(out, slotText, RowCopy);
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

TallyTable SlotListing::tallies() const {
    TallyTable tallies;
    for (char c : RequiredSet) {
        auto folded = static_cast<unsigned char>(c);
        if (unseen_.isSeen(folded)) tallies.add(folded);
    }
    return tallies;
}

ListingResult writeListing(TextReader& text, OutputStream& report, UnsentNotes* notes, SlotKernel kernel) {
    SlotListing listing(report, kernel);
    listing.writeHead();
    std::size_t got;
    while (!report.failed() && (got = text.readBlock()) > 0) {
        listing.list(text.block(), got);
        if (notes != nullptr) notes->see(text.block(), got);
    }
    ListingResult result;
    result.tallies = listing.tallies();
    result.slots = listing.slots();
    result.end = text.failed() ? ListingEnd::ReadFailed : ListingEnd::TextEnded;
    return result;
}

}  // namespace plor::exam
