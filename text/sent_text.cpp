// The reduction of a text to its sent characters, block by block.
#include "text/sent_text.hpp"

namespace plor {

bool SentText::add(const unsigned char* bytes, std::size_t size) {
    if (tooLong_) return false;
    for (std::size_t at = 0; at < size; ++at) {
        const CharClass charClass = classify(bytes[at]);
        if (charClass == CharClass::NotCounted) continue;
        if (characters_.size() == MaxCharacters) {
            tooLong_ = true;
            return false;
        }
        characters_.push_back(static_cast<char>(foldByte(bytes[at])));
        slots_ += slotWidth(charClass);
    }
    return true;
}

}  // namespace plor
