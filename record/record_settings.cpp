// The checks of the recording's option values.
#include "record/record_settings.hpp"

#include <algorithm>

#include "base/whole_number.hpp"

namespace plor::record {

std::optional<Speed> parseSpeed(std::string_view text) {
    std::string_view::size_type slash = text.find('/');
    // Without a slash, `slash` is npos and substr takes the whole text, so this one call reads S
    // in both forms.
    std::optional<int> overall = parseWholeNumber(text.substr(0, slash), MinWpm, MaxWpm);
    if (!overall) return std::nullopt;
    if (slash == std::string_view::npos) return Speed{*overall, std::max(*overall, DefaultCharacterWpm)};

    std::optional<int> character = parseWholeNumber(text.substr(slash + 1), MinWpm, MaxWpm);
    // Equal speeds pass; C at or above S keeps a gap step, 300 C - 186 S ticks, no shorter than
    // the unit's 114 S.
    if (!character || *character < *overall) return std::nullopt;
    return Speed{*overall, *character};
}

}  // namespace plor::record
