// The head that opens every report plor writes, and the numbers that head
// its rows, so that the listing and the grading report look alike.
#pragma once

#include "text/alphabet.hpp"
#include "text/output_stream.hpp"

namespace plor {

/// The banner, an empty line and the column ruler.
void writeReportHead(OutputStream& report);

/// A row's number, the slots before it, right-aligned in at least five
/// columns, then a space: printf's "%5d ".
void writeRowPrefix(OutputStream& report, SlotCount firstSlot);

}  // namespace plor
