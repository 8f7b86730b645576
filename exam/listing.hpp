// The report head and the slot listing: the exam text echoed, folded to
// capitals, in numbered rows of 25 slots, while its characters are tallied.
//
// The text is never held in memory. It is read in fixed blocks, each block is
// turned into slots and cut into rows, and only the tallies remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "exam/alphabet.hpp"
#include "exam/report_stream.hpp"

namespace plor {

/// The prefix of the next row: a line end, the row's number right-aligned in
/// at least five columns, and a space. Rows go up by 25, so the last two
/// digits only ever run 00, 25, 50, 75, and the hundreds go up by one every
/// fourth row: rows are numbered by small edits of the text, never by
/// converting a number.
class RowNumber {
public:
    void advance() {
        quarter_ = (quarter_ + 1) & 3;
        if (quarter_ == 0) countHundred();
    }

    /// Writes the prefix at `out`, where Room bytes must be free, and
    /// returns its size. The copy is of a fixed size, and the last two digits
    /// are stored after it rather than edited into the text, so that no read
    /// waits on a store that has just changed the text.
    std::size_t writeTo(char* out) const {
        static constexpr char Endings[4][2] = {{'0', '0'}, {'2', '5'}, {'5', '0'}, {'7', '5'}};
        std::memcpy(out, text_, Room);
        std::memcpy(out + size_ - 3, Endings[quarter_], 2);
        return size_;
    }

    /// More than the longest prefix: a line end, 19 digits and a space.
    static constexpr std::size_t Room = 32;

private:
    void countHundred();

    char text_[Room] = "\n   00 ";  // the hundreds; the last two digits are stale
    std::size_t size_ = 7;
    int quarter_ = 0;  // which of 00, 25, 50, 75 ends the number
};

/// How the text is turned into slots: portable code, or SSSE3 vector code
/// where the processor has it. Both give the same listing and tallies.
enum class SlotKernel { Portable, Fastest };

/// The listing of one text, fed in blocks of any size. Rows come out the same
/// however the text is split.
class SlotListing {
public:
    explicit SlotListing(ReportStream& report, SlotKernel kernel = SlotKernel::Fastest);

    /// The banner, an empty line, the column ruler and the first row prefix.
    void writeHead();

    /// Echoes the counted characters of the next piece of the text.
    void list(const unsigned char* text, std::size_t size);

    /// Slots used so far: the length of the test.
    SlotCount slots() const { return slots_; }

    /// Adds the occurrences of every counted character seen so far.
    void tallyInto(TallyTable& tallies) const;

    /// Counted characters are tallied by an index of their own (see
    /// listing.cpp), and two at a time: one counter for each pair of indexes.
    static constexpr int Indexes = 44;

private:
    void writeRows(const char* slotText, std::size_t size);
    void breakRow();
    void foldPairs();

    ReportStream& report_;
    bool vector_;
    SlotCount slots_ = 0;
    int column_ = 0;  // slots in the current row, 0 to 24
    RowNumber nextRow_;
    // Two tables, for the even and the odd pairs of each group of sixteen
    // bytes, so that a pair repeated nearby does not wait on one counter.
    std::uint32_t pairs_[2][Indexes * Indexes] = {};
    std::uint64_t pendingPairs_ = 0;  // counted into pairs_ since the last fold
    std::uint64_t counts_[Indexes] = {};
};

enum class ListingEnd { TextEnded, ReadFailed };

/// Writes the report head, then reads `input` to its end and lists it.
/// `tallies` and `slots` receive what the summary reports. A read error stops
/// the listing and is returned, so that a cut-short text is never reported as
/// complete. Reading also stops once the report can no longer be written.
ListingEnd writeListing(std::FILE* input, ReportStream& report, TallyTable& tallies,
                        SlotCount& slots);

}  // namespace plor
