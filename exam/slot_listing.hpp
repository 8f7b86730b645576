// The listing of one text, fed in blocks of any size: the slots of each
// block, cut into rows of 25 under their numbers. Rows come out the same
// however the text is split.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/alphabet.hpp"
#include "exam/listing.hpp"
#include "text/output_stream.hpp"
#include "exam/row_number.hpp"
#include "exam/slot_kernel.hpp"

namespace plor::exam {

class SlotListing {
public:
    /// `kernel` falls back to the portable one where it cannot run.
    explicit SlotListing(OutputStream& report, SlotKernel kernel = fastestSlotKernel());

    /// The banner, an empty line, the column ruler and the first row prefix.
    void writeHead();

    /// Echoes the counted characters of the next piece of the text.
    void list(const unsigned char* text, std::size_t size);

    /// Slots used so far: the length of the test.
    SlotCount slots() const { return slots_; }

    /// The counted characters seen so far, each with a count of one: the
    /// report tells which occur, never how often.
    TallyTable tallies() const;

    /// Bytes turned into slots at a time: small enough that the slots stay
    /// in the first-level cache until they are cut into rows.
    static constexpr std::size_t SlotChunk = 8 * 1024;

private:
    void writeRows(const char* slotText, std::size_t size);
    void breakRow();

    OutputStream& report_;
    SlotKernel kernel_;
    SlotCount slots_ = 0;
    RowNumber nextRow_;
    UnseenCharacters unseen_;
    char slotText_[2 * SlotChunk + SlotSpill];
};

}  // namespace plor::exam
