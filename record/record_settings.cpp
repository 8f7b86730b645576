// The checks of the recording's option values.
#include "record/record_settings.hpp"

#include <algorithm>

namespace plor {

std::optional<int> parseWholeNumber(std::string_view text, int low, int high) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stop before a long string of digits can overflow; any value this
        // large is out of range anyway.
        if (value > high) return std::nullopt;
    }
    if (value < low) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<Speed> parseSpeed(std::string_view text) {
    std::string_view::size_type slash = text.find('/');
    std::optional<int> overall = parseWholeNumber(text.substr(0, slash), MinWpm, MaxWpm);
    if (!overall) return std::nullopt;
    if (slash == std::string_view::npos) return Speed{*overall, std::max(*overall, DefaultCharacterWpm)};

    std::optional<int> character = parseWholeNumber(text.substr(slash + 1), MinWpm, MaxWpm);
    if (!character || *character < *overall) return std::nullopt;
    return Speed{*overall, *character};
}

}  // namespace plor
