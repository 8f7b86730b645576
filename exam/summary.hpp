// The summary that closes the report: whether the text holds every required
// character (or which it holds and which it lacks), its length in slots and
// how long it takes to send at 5, 13 and 20 words per minute.
#pragma once

#include <string_view>

#include "text/alphabet.hpp"
#include "text/output_stream.hpp"

namespace plor::exam {

/// Writes the summary for a text whose listing gave `tallies` and `slots`.
void writeSummary(const TallyTable& tallies, SlotCount slots, OutputStream& report);

}  // namespace plor::exam
