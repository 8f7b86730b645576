// The digits of a whole number.
#include "base/whole_number.hpp"

namespace plor {

// Folds the digits in from the left, testing the bound before each multiplication and addition, so
// neither can wrap.
std::optional<std::uint64_t> parseDigits(std::string_view text, std::uint64_t most) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > most / 10) return std::nullopt;
        value *= 10;
        // With `most` 255, "256" stops here: 6 exceeds 255 - 250.
        if (digit > most - value) return std::nullopt;
        value += digit;
    }
    return value;
}

}  // namespace plor
