// The prefix that opens each row of the listing after the first: a line end,
// the row's number (the slots before it) right-aligned in at least five
// columns, and a space.
//
// Rows go up by 25, so the last two digits only ever run 00, 25, 50, 75 and
// the digits before them go up by one every fourth row: rows are numbered by
// small edits of the text, never by converting a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/alphabet.hpp"

namespace plor::exam {

class RowNumber {
public:
    /// Starts at the row whose first slot is `firstSlot`, a multiple of 25.
    explicit RowNumber(SlotCount firstSlot = 0) {
        auto hundreds = static_cast<std::uint64_t>(firstSlot / 100);
        quarter_ = static_cast<int>(firstSlot % 100 / RowLength);
        char digits[24];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + hundreds % 10);
            hundreds /= 10;
        } while (hundreds != 0);
        // The hundreds of row 0 to 75 are shown as padding, not as a 0.
        if (firstSlot < 100) digits[0] = ' ';
        std::size_t width = count + 2 < 5 ? 5 : count + 2;
        text_[0] = '\n';
        std::memset(text_ + 1, ' ', width - count - 2);
        for (std::size_t k = 0; k < count; ++k) text_[width - 2 - k] = digits[k];
        text_[width + 1] = ' ';
        size_ = width + 2;
    }

    /// Moves on to the next row.
    void advance() {
        quarter_ = (quarter_ + 1) & 3;
        if (quarter_ == 0) addHundred();
    }

    /// Writes the prefix at `out`, where Room bytes must be free, and returns
    /// its size. The copy is of a fixed size: every row number below 10^14
    /// fits one 16-byte copy, only longer ones take the copy of Room bytes.
    std::size_t writeTo(char* out) const {
        static constexpr char Endings[4][2] = {{'0', '0'}, {'2', '5'}, {'5', '0'}, {'7', '5'}};
        if (size_ <= ShortRoom)
            std::memcpy(out, text_, ShortRoom);
        else
            std::memcpy(out, text_, Room);
        std::memcpy(out + size_ - 3, Endings[quarter_], 2);
        return size_;
    }

    /// More than the longest prefix: a line end, 19 digits and a space.
    static constexpr std::size_t Room = 32;

private:
    static constexpr std::size_t ShortRoom = 16;

    // Adds one to the digits before the last two; the spaces of the padding
    // count as zeros, and a carry out of the first column widens the number.
    // Inline, and with no call that takes the object's address, so that the
    // compiler can keep the counters of a local copy in registers.
    void addHundred() {
        std::size_t at = size_ - 4;
        for (;;) {
            if (at == 0) {
                std::memmove(text_ + 2, text_ + 1, size_ - 1);
                ++size_;
                at = 1;
                text_[at] = ' ';
            }
            char& digit = text_[at];
            if (digit != '9') {
                digit = digit == ' ' ? '1' : static_cast<char>(digit + 1);
                return;
            }
            digit = '0';
            --at;
        }
    }

    char text_[Room] = {};  // the prefix, but for its last two digits
    std::size_t size_ = 0;
    int quarter_ = 0;  // which of 00, 25, 50, 75 ends the number
};

}  // namespace plor::exam
