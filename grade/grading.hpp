// The grading of a candidate's copy against the test: the solid copy, the
// errors, and the alignment that places them, ready for the report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "grade/alignment.hpp"
#include "grade/solid_copy.hpp"
#include "text/alphabet.hpp"
#include "text/decimal.hpp"
#include "text/sent_text.hpp"

namespace plor {

/// The most sent characters a test or a copy may have and still be graded.
inline constexpr std::size_t MaxGradedCharacters = std::size_t{1} << 20;

/// The speeds a copy is judged at when the exam's own is not given: the
/// report's. A minute of solid copy at W wpm is the slots sent in a minute.
inline constexpr const std::array<int, 3>& GradedSpeeds = ReportedSpeeds;

constexpr SlotCount slotsNeededAt(int wpm) { return slotsPerMinute(wpm); }

struct Grading {
    SolidCopy solidCopy;
    ErrorCounts errors;
    std::vector<Edit> edits;  // the alignment, as alignCopy gives it
    SlotCount testSlots = 0;
    std::int64_t testCharacters = 0;

    bool passedAt(int wpm) const { return solidCopy.slots >= slotsNeededAt(wpm); }
};

/// Grades `copy` against `test`, telling `progress` (when there is one) how
/// far the alignment has come. The test's length in slots is the sent
/// text's own.
[[nodiscard]] Grading gradeCopy(const SentText& test, const SentText& copy,
                                AlignmentProgress* progress = nullptr);

}  // namespace plor
