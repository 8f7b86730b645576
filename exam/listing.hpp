// The report head and the slot listing: the exam text echoed, folded to
// capitals, in numbered rows of 25 slots, while its characters are tallied.
//
// The text is never held in memory. It is read in fixed blocks, each block is
// turned into slots and cut into rows, and only the tallies remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "exam/alphabet.hpp"
#include "exam/report_stream.hpp"

namespace plor {

/// The listing of one text, fed in blocks of any size. Rows come out the same
/// however the text is split.
class SlotListing {
public:
    explicit SlotListing(ReportStream& report) : report_(report) {}

    /// The banner, an empty line, the column ruler and the first row prefix.
    void writeHead();

    /// Echoes the counted characters of the next piece of the text.
    void list(const unsigned char* text, std::size_t size);

    /// Slots used so far: the length of the test.
    SlotCount slots() const { return slots_; }

    /// Adds the occurrences of every counted character seen so far.
    void tallyInto(TallyTable& tallies) const;

private:
    void writeRows(const char* slotText, std::size_t size);

    ReportStream& report_;
    SlotCount slots_ = 0;
    // Occurrences of each raw byte value; folding is applied once at the end,
    // which keeps the per-byte work free of branches.
    std::uint64_t seen_[256] = {};
};

enum class ListingEnd { TextEnded, ReadFailed };

/// Writes the report head, then reads `input` to its end and lists it.
/// `tallies` and `slots` receive what the summary reports. A read error stops
/// the listing and is returned, so that a cut-short text is never reported as
/// complete. Reading also stops once the report can no longer be written.
ListingEnd writeListing(std::FILE* input, ReportStream& report, TallyTable& tallies,
                        SlotCount& slots);

}  // namespace plor
