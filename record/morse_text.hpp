// The text of a recording, as it is read: the characters that are sent and
// the word gaps between them, a byte each.
//
// It keeps exactly what the listing shows: the bytes the listing counts, folded
// to capitals. One or more whitespace bytes between two sent characters make
// one word gap; any other byte is skipped and makes no gap, so `JO(ANN)`
// sends `JOANN`. Nothing is kept for whitespace before the first character
// or after the last.
//
// Alongside, it counts where the sending ends, so that the length of the
// recording is known before a byte of it is written. Past MaxStoredCharacters
// it only counts: a text that long cannot fit in a WAV file at any settings,
// and its recording is refused, so memory stays bounded even for a huge input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/morse_timing.hpp"

namespace plor {

class MorseText {
public:
    /// The symbol of a word gap in symbols(); every other symbol is a sent
    /// character, folded.
    static constexpr char WordGap = ' ';

    /// More sent characters than this never fit in a WAV file (the recording
    /// checks it at compile time), so no more are stored.
    static constexpr std::int64_t MaxStoredCharacters = std::int64_t{1} << 22;

    /// Takes the next block of the text; blocks may be of any size and split
    /// the text anywhere.
    void add(const unsigned char* bytes, std::size_t size);

    /// The sent characters and word gaps so far.
    std::string_view symbols() const { return symbols_; }

    /// False once characters were counted but not stored.
    bool isComplete() const { return characters_ <= MaxStoredCharacters; }

    std::int64_t characters() const { return characters_; }

    /// The end of the last element sent.
    SendingPosition end() const { return end_; }

private:
    std::string symbols_;
    SendingPosition end_;
    std::int64_t characters_ = 0;
    bool gapPending_ = false;
};

}  // namespace plor
