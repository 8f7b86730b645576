// The reduction of a text to its sent characters, block by block.
#include "text/sent_text.hpp"

namespace plor {

bool SentText::add(const unsigned char* bytes, std::size_t size) {
    if (tooLong_) return false;
    for (std::size_t at = 0; at < size; ++at) {
        const unsigned char byte = bytes[at];
        seeProsignByte(byte);
        if (classify(byte) == CharClass::NotCounted) {
            // Whitespace before the first character makes no gap.
            if (isWhitespace(byte) && !characters_.empty()) wordGapPending_ = true;
            continue;
        }
        if (characters_.size() == most_) {
            tooLong_ = true;
            return false;
        }
        addCharacter(foldByte(byte));
    }
    return true;
}

void SentText::addCharacter(unsigned char folded) {
    Gap gap = characters_.empty() ? Gap::None : wordGapPending_ ? Gap::Word : Gap::Character;
    characters_.push_back(static_cast<char>(folded));
    gaps_.push_back(gap);
    slots_ += sentWidth(folded);
    wordGapPending_ = false;
}

// The letters of a prosign are added as they come, as plain characters; when
// its `>` closes it, the gaps between them become the gaps inside one
// character.
void SentText::seeProsignByte(unsigned char byte) {
    if (prosign_.isOpen() && prosign_.see(byte) == ProsignRule::Step::Closed) {
        ++prosigns_;
        for (std::size_t letter = 1; letter < prosign_.letters(); ++letter) gaps_[prosignStart_ + letter] = Gap::Joined;
        return;
    }
    if (byte == ProsignOpen) {
        prosign_.open();
        prosignStart_ = characters_.size();
    }
}

}  // namespace plor
