// The notes on unsent characters. Most bytes of a text are counted
// characters or whitespace and pass one table lookup; everything else goes
// through a small UTF-8 decoder that carries a sequence across blocks, and
// is shown as the shown-text rules show it.
#include "text/unsent_notes.hpp"

#include <array>

#include "text/alphabet.hpp"
#include "text/prosign.hpp"
#include "text/sent_text.hpp"
#include "text/shown_text.hpp"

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

}  // namespace

UnsentNotes::UnsentNotes(std::FILE* out, const char* name) : out_(out), name_(showName(name)) {}

void UnsentNotes::see(const unsigned char* bytes, std::size_t size) {
    if (out_ == nullptr) {
        countOnly(bytes, size);
        return;
    }
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char b = bytes[i];
        if (prosign_.isOpen() && takeIntoProsign(b)) continue;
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

// Counting alone needs no line or column: a byte that is a character of its
// own is counted at once, and only a sequence's bytes take the long way.
void UnsentNotes::countOnly(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char b = bytes[i];
        if (prosign_.isOpen() && takeIntoProsign(b)) continue;
        if (sequenceSize_ == 0) {
            if (Quiet[b]) continue;
            if (b == ProsignOpen) {
                seeByte(b);
                continue;
            }
            if (utf8Length(b) == 0) {
                ++notes_;
                continue;
            }
        }
        seeByte(b);
    }
}

// The letters of a prosign are counted characters and pass as ever; its `>`
// takes the pending `<` and itself out of the notes. Anything else makes the
// `<` a character of the text, noted where it stood.
bool UnsentNotes::takeIntoProsign(unsigned char b) {
    switch (prosign_.see(b)) {
        case ProsignRule::Step::Letter: return false;
        case ProsignRule::Step::Closed: ++column_; return true;
        case ProsignRule::Step::Broken: break;
    }
    const auto bracket = static_cast<unsigned char>(ProsignOpen);
    note(bracketColumn_, &bracket, 1);
    return false;
}

void UnsentNotes::seeByte(unsigned char b) {
    if (sequenceSize_ > 0) {
        if (continuesUtf8(sequence_, sequenceSize_, b)) {
            sequence_[sequenceSize_++] = b;
            if (sequenceSize_ == sequenceLength_) {
                if (!isTakenAsSent(sequence_, sequenceSize_)) note(column_, sequence_, sequenceSize_);
                sequenceSize_ = 0;
            }
            return;
        }
        noteCutShortSequence();
        see(&b, 1);
        return;
    }
    ++column_;
    if (b == ProsignOpen) {
        prosign_.open();
        bracketColumn_ = column_;
        return;
    }
    sequenceLength_ = utf8Length(b);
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

bool UnsentNotes::isTakenAsSent(const unsigned char* character, std::size_t size) const {
    const std::string_view seen(reinterpret_cast<const char*>(character), size);
    for (std::size_t k = 0; k < takenAsSentCount_; ++k)
        if (takenAsSent_[k] == seen) return true;
    return false;
}

void UnsentNotes::note(std::uint64_t column, const unsigned char* character, std::size_t size) {
    if (notes_++ >= MaxNotes || out_ == nullptr) return;
    // A quote or backslash is escaped, so that the quotes around a note
    // always end it.
    char shown[MaxShownBytes];
    std::size_t length;
    if (size == 1 && (character[0] == '"' || character[0] == '\\')) {
        shown[0] = '\\';
        shown[1] = static_cast<char>(character[0]);
        length = 2;
    } else {
        length = showCharacter(character, size, shown);
    }
    if (std::fprintf(out_, "%s:%llu:%llu: \"%.*s\" is not sent\n", name_.c_str(),
                     static_cast<unsigned long long>(line_), static_cast<unsigned long long>(column),
                     static_cast<int>(length), shown) < 0)
        failed_ = true;
}

bool UnsentNotes::finish() {
    if (prosign_.isOpen()) {
        prosign_ = ProsignRule{};
        const auto bracket = static_cast<unsigned char>(ProsignOpen);
        note(bracketColumn_, &bracket, 1);
    }
    if (sequenceSize_ > 0) noteCutShortSequence();
    if (out_ == nullptr) return true;
    if (notes_ > MaxNotes && std::fprintf(out_, "%s: %llu more characters are not sent\n", name_.c_str(),
                                          static_cast<unsigned long long>(notes_ - MaxNotes)) < 0)
        failed_ = true;
    return !failed_ && std::fflush(out_) == 0 && !std::ferror(out_);
}

}  // namespace plor
