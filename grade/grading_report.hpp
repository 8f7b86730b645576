// The grading report: the report head, each row of the test's listing with
// the copy under it and, under a row with an error, a row of marks; then the
// solid copy, the errors and whether the test is passed at each speed.
#pragma once

#include <string_view>

#include "text/output_stream.hpp"
#include "grade/grading.hpp"
#include "text/sent_text.hpp"

namespace plor {

/// Writes the whole grading report of `grading`, made of `test` and `copy`
/// (sent characters), from the head to the last line with its line end. A
/// failed write shows in report.failed().
void writeGradingReport(std::string_view test, std::string_view copy, const Grading& grading,
                        OutputStream& report);

inline void writeGradingReport(const SentText& test, const SentText& copy, const Grading& grading,
                               OutputStream& report) {
    writeGradingReport(test.characters(), copy.characters(), grading, report);
}

}  // namespace plor
