// Exact decimals for what plor tells in minutes: a quotient of two whole
// numbers rounded to two decimals, as "%.2f" would print the exact quotient.
// It is done in integers, so no count is ever too large for it and no
// floating-point rounding can make two platforms disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/output_stream.hpp"

namespace plor {

/// Words per minute are counted in words of five slots: a minute at W wpm
/// sends 5 W slots.
inline constexpr int SlotsPerWord = 5;

/// The speeds, in words per minute, at which the report times a test and
/// the grading judges a copy when it is told no speed of its own.
inline constexpr std::array<int, 3> ReportedSpeeds = {5, 13, 20};

constexpr std::int64_t slotsPerMinute(int wpm) { return std::int64_t{SlotsPerWord} * wpm; }

/// A number written with two decimals.
struct DecimalText {
    char text[24];
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};

/// `numerator / denominator` (denominator above 0), rounded half up to two
/// decimals.
DecimalText formatHundredths(std::uint64_t numerator, std::uint64_t denominator);

/// Writes `decimal` right-aligned in at least `width` columns, as "%*.2f".
void writeDecimal(OutputStream& out, const DecimalText& decimal, std::size_t width);

}  // namespace plor
