// The notes on unsent characters. Most bytes of a text are counted
// characters or whitespace and pass one table lookup; everything else goes
// through a small UTF-8 decoder that carries a sequence across blocks.
#include "text/unsent_notes.hpp"

#include <array>

#include "text/alphabet.hpp"

namespace plor {
namespace {

// Bytes that never get a note: whitespace and counted characters, small
// letters included.
constexpr std::array<bool, 256> makeQuiet() {
    std::array<bool, 256> quiet{};
    for (std::size_t b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        quiet[b] = isWhitespace(byte) || classify(byte) != CharClass::NotCounted;
    }
    return quiet;
}

constexpr std::array<bool, 256> Quiet = makeQuiet();

// Bytes in a UTF-8 sequence that this lead byte opens, or 0 if it opens none.
// Overlong forms (C0, C1, and the narrow ranges after E0 and F0), surrogates
// (after ED) and values past U+10FFFF (F4 and up) are not valid UTF-8.
constexpr std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

constexpr bool continues(const unsigned char* sequence, std::size_t at, unsigned char b) {
    if (b < 0x80 || b > 0xBF) return false;
    if (at != 1) return true;
    switch (sequence[0]) {
    case 0xE0: return b >= 0xA0;
    case 0xED: return b <= 0x9F;
    case 0xF0: return b >= 0x90;
    case 0xF4: return b <= 0x8F;
    default: return true;
    }
}

}  // namespace

void UnsentNotes::see(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char b = bytes[i];
        if (sequenceSize_ == 0 && Quiet[b]) {
            if (b == '\n') {
                ++line_;
                column_ = 0;
            } else {
                ++column_;
            }
            continue;
        }
        seeByte(b);
    }
}

void UnsentNotes::seeByte(unsigned char b) {
    if (sequenceSize_ > 0) {
        if (continues(sequence_, sequenceSize_, b)) {
            sequence_[sequenceSize_++] = b;
            if (sequenceSize_ == sequenceLength_) {
                note(column_, sequence_, sequenceSize_);
                sequenceSize_ = 0;
            }
            return;
        }
        noteCutShortSequence();
        see(&b, 1);
        return;
    }
    ++column_;
    sequenceLength_ = sequenceLength(b);
    if (sequenceLength_ == 0) {
        note(column_, &b, 1);
        return;
    }
    sequence_[0] = b;
    sequenceSize_ = 1;
}

// The bytes of a sequence that broke off are each a character of their own.
void UnsentNotes::noteCutShortSequence() {
    std::size_t size = sequenceSize_;
    sequenceSize_ = 0;
    note(column_, sequence_, 1);
    for (std::size_t k = 1; k < size; ++k) note(++column_, sequence_ + k, 1);
}

void UnsentNotes::note(std::uint64_t column, const unsigned char* character, std::size_t size) {
    if (notes_++ >= MostNotes || out_ == nullptr) return;
    char shown[8];
    std::size_t length = 0;
    unsigned char first = character[0];
    if (size > 1) {
        for (std::size_t k = 0; k < size; ++k) shown[length++] = static_cast<char>(character[k]);
    } else if (first == '"' || first == '\\') {
        shown[length++] = '\\';
        shown[length++] = static_cast<char>(first);
    } else if (first >= 0x20 && first < 0x7F) {
        shown[length++] = static_cast<char>(first);
    } else {
        static constexpr char Hex[] = "0123456789ABCDEF";
        shown[length++] = '\\';
        shown[length++] = 'x';
        shown[length++] = Hex[first >> 4];
        shown[length++] = Hex[first & 0xF];
    }
    if (std::fprintf(out_, "%s:%llu:%llu: \"%.*s\" is not sent\n", name_,
                     static_cast<unsigned long long>(line_), static_cast<unsigned long long>(column),
                     static_cast<int>(length), shown) < 0)
        failed_ = true;
}

bool UnsentNotes::finish() {
    if (sequenceSize_ > 0) noteCutShortSequence();
    if (out_ == nullptr) return true;
    if (notes_ > MostNotes &&
        std::fprintf(out_, "%s: %llu more characters are not sent\n", name_,
                     static_cast<unsigned long long>(notes_ - MostNotes)) < 0)
        failed_ = true;
    return !failed_ && std::fflush(out_) == 0 && !std::ferror(out_);
}

}  // namespace plor
