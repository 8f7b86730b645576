// The checks of a composed exam's settings. Only plain decimal digits are
// taken, with no sign, space or base prefix, so a value means what it says
// on every system.
#include "compose/compose_settings.hpp"

namespace plor::compose {
namespace {

std::optional<std::uint64_t> parseWhole(const char* text) {
    if (*text == '\0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(*at - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int> parseInRange(const char* text, int least, int most) {
    const std::optional<std::uint64_t> value = parseWhole(text);
    if (!value || *value < static_cast<std::uint64_t>(least) || *value > static_cast<std::uint64_t>(most))
        return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<std::uint64_t> parseSeed(const char* text) { return parseWhole(text); }

std::optional<int> parseMinutes(const char* text) {
    return parseInRange(text, LeastMinutes, MostMinutes);
}

std::optional<int> parseMonth(const char* text) { return parseInRange(text, 1, 12); }

}  // namespace plor::compose
