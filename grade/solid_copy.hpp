// Solid copy: the longest run of consecutive test characters that stands,
// consecutively and identically, somewhere in the copy. A test is passed on
// the run's length in slots, so the run is the longest by slots, not by
// characters; of runs of equal length, the one that starts first in the test.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/alphabet.hpp"

namespace plor::grade {

struct SolidCopy {
    SlotCount slots = 0;      // the run's length in slots
    SlotCount firstSlot = 0;  // slots of the test before the run's first character
    std::size_t first = 0;    // the index of that character among the test's
    std::size_t length = 0;   // the run's length in characters
};

/// The solid copy of `copy` against `test`, both of sent characters. With no
/// character in common it is empty and starts at slot 0. Takes time and
/// memory linear in the two texts.
[[nodiscard]] SolidCopy findSolidCopy(std::string_view test, std::string_view copy);

}  // namespace plor::grade
