// Whole numbers as the command line gives them: plain decimal digits, a `-`
// before them only where the range goes below zero, and no `+`, space or
// base prefix, so that a value means what it says on every system. Every
// option that takes a number reads it here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace plor {

/// Reads decimal digits alone, at least one, as a number of at most `most`;
/// empty for anything else. A long string of digits stops before it can
/// overflow.
[[nodiscard]] std::optional<std::uint64_t> parseDigits(std::string_view text, std::uint64_t most);

/// Reads a whole number from `low` to `high`, with a leading `-` where `low`
/// is below zero; empty for anything else, a value out of range included.
template <class Number>
[[nodiscard]] std::optional<Number> parseWholeNumber(std::string_view text, Number low, Number high) {
    static_assert(std::is_integral_v<Number>, "a whole number");
    bool negative = false;
    if constexpr (std::is_signed_v<Number>) {
        negative = low < 0 && !text.empty() && text.front() == '-';
        if (negative) text.remove_prefix(1);
        if (!negative && high < 0) return std::nullopt;
    }
    // The magnitude's bound: a negative number goes down to `low`.
    const std::uint64_t most =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(low) : static_cast<std::uint64_t>(high);
    const std::optional<std::uint64_t> magnitude = parseDigits(text, most);
    if (!magnitude) return std::nullopt;
    const Number value =
        negative ? static_cast<Number>(Number{0} - static_cast<Number>(*magnitude)) : static_cast<Number>(*magnitude);
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace plor
