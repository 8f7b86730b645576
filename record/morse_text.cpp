// The reduction of the input to the characters and word gaps it sends.
#include "record/morse_text.hpp"

#include "text/alphabet.hpp"
#include "text/morse_code.hpp"

namespace plor {

void MorseText::add(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = bytes[i];
        if (classify(byte) == CharClass::NotCounted) {
            // Whitespace before the first character makes no gap.
            if (isWhitespace(byte) && characters_ > 0) gapPending_ = true;
            continue;
        }
        unsigned char folded = foldByte(byte);
        if (characters_ > 0) end_.gapSteps += gapPending_ ? WordGapSteps : CharacterGapSteps;
        end_.units += morseCode(folded).units;
        if (++characters_ <= MaxStoredCharacters) {
            if (gapPending_) symbols_ += WordGap;
            symbols_ += static_cast<char>(folded);
        }
        gapPending_ = false;
    }
}

}  // namespace plor
