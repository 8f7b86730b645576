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
        if (quarter_ == 0) current_ ^= 1;
        if (quarter_ == 1) prepareNextHundred();
    }

    /// Writes the prefix at `out`, where Room bytes must be free, and returns
    /// its size. The copy is of a fixed size and the last two digits are
    /// stored after it, so the text it reads was last changed rows ago: a
    /// read right after a change would wait for the change to land. Every
    /// row number below 10^14 fits one 16-byte copy; only longer ones take
    /// the copy of Room bytes.
    std::size_t writeTo(char* out) const {
        static constexpr char Endings[4][2] = {{'0', '0'}, {'2', '5'}, {'5', '0'}, {'7', '5'}};
        const Hundreds& now = hundreds_[current_];
        if (now.size <= ShortRoom)
            std::memcpy(out, now.text, ShortRoom);
        else
            std::memcpy(out, now.text, Room);
        std::memcpy(out + now.size - 3, Endings[quarter_], 2);
        return now.size;
    }

    /// More than the longest prefix: a line end, 19 digits and a space.
    static constexpr std::size_t Room = 32;

private:
    static constexpr std::size_t ShortRoom = 16;

    struct Hundreds {
        char text[Room];  // the prefix, but for its last two digits
        std::size_t size;
    };

    // Inline, and with no call that takes the object's address, so that the
    // compiler can keep the counters of a local copy in registers.
    void prepareNextHundred() {
        Hundreds& next = hundreds_[current_ ^ 1];
        next = hundreds_[current_];
        // Add one to the digits before the last two; the spaces of the
        // padding count as zeros, and a carry out of the first column
        // widens the number.
        std::size_t at = next.size - 4;
        for (;;) {
            if (at == 0) {
                for (std::size_t from = next.size; from > 1; --from) next.text[from] = next.text[from - 1];
                ++next.size;
                at = 1;
                next.text[at] = ' ';
            }
            char& digit = next.text[at];
            if (digit != '9') {
                digit = digit == ' ' ? '1' : static_cast<char>(digit + 1);
                return;
            }
            digit = '0';
            --at;
        }
    }

    // The hundreds in use, and those of the next row that ends in 00,
    // prepared three rows before they are needed.
    Hundreds hundreds_[2] = {{"\n   00 ", 7}, {"\n   00 ", 7}};
    int current_ = 0;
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

    /// Bytes are tallied by a code of 64 values (see listing.cpp), two at a
    /// time: one counter for each pair of codes.
    static constexpr int Codes = 64;

private:
    void writeRows(const char* slotText, std::size_t size);
    void breakRow();
    void foldPairs();

    ReportStream& report_;
    bool vector_;
    SlotCount slots_ = 0;
    RowNumber nextRow_;
    std::uint32_t pairs_[Codes * Codes] = {};
    std::uint64_t bytesSinceFold_ = 0;  // counted into pairs_ since the last fold
    std::uint64_t counts_[Codes] = {};
};

enum class ListingEnd { TextEnded, ReadFailed };

/// Writes the report head, then reads `input` to its end and lists it.
/// `tallies` and `slots` receive what the summary reports. A read error stops
/// the listing and is returned, so that a cut-short text is never reported as
/// complete. Reading also stops once the report can no longer be written.
ListingEnd writeListing(std::FILE* input, ReportStream& report, TallyTable& tallies,
                        SlotCount& slots);

}  // namespace plor
