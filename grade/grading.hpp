// The grading of a candidate's copy against the test: the solid copy, the
// errors, and the alignment that places them, ready for the report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/alphabet.hpp"
#include "grade/alignment.hpp"
#include "text/sent_text.hpp"
#include "grade/solid_copy.hpp"

namespace plor {

/// The most sent characters a test or a copy may have and still be graded.
inline constexpr std::size_t MostGradedCharacters = std::size_t{1} << 20;

/// The speeds the report grades at, in words per minute. At five slots to
/// the word, a minute of solid copy at W wpm is 5 W slots.
inline constexpr std::array<int, 3> GradedSpeeds = {5, 13, 20};

constexpr SlotCount slotsNeededAt(int wpm) { return SlotCount{5} * wpm; }

struct Grading {
    SolidCopy solidCopy;
    ErrorCounts errors;
    std::vector<Edit> edits;  // the alignment, as alignCopy gives it
    SlotCount testSlots = 0;
    std::int64_t testCharacters = 0;

    bool passedAt(int wpm) const { return solidCopy.slots >= slotsNeededAt(wpm); }
};

/// Grades `copy` against `test`, both of sent characters, telling
/// `progress` (when there is one) how far the alignment has come.
[[nodiscard]] Grading gradeCopy(std::string_view test, std::string_view copy,
                                AlignmentProgress* progress = nullptr);

[[nodiscard]] inline Grading gradeCopy(const SentText& test, const SentText& copy,
                                       AlignmentProgress* progress = nullptr) {
    return gradeCopy(test.characters(), copy.characters(), progress);
}

}  // namespace plor
