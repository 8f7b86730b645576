// The grading report: the report head, each row of the test's listing with
// the copy under it and, under a row with an error, a row of marks; then the
// solid copy, the errors and the verdict by the grading's rules.
#pragma once

#include <string_view>

#include "text/output_stream.hpp"
#include "grade/grading.hpp"
#include "grade/grading_rules.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {

struct SendingGrading;

/// Writes the whole grading report of `grading`, made of `test` and `copy`
/// (sent characters, whole), from the head to the last line with its line
/// end, its verdict by `rules`. `keyed` says that the quiz had a key, so
/// that a copy without answers is told so. For a sending test, `sending`
/// is its grading, whose lines follow the listing. A failed write shows in
/// report.failed().
void writeGradingReport(std::string_view test, std::string_view copy, const Grading& grading, const GradingRules& rules,
                        bool keyed, OutputStream& report, const SendingGrading* sending = nullptr);

inline void writeGradingReport(const SentText& test, const SentText& copy, const Grading& grading,
                               const GradingRules& rules, OutputStream& report, bool keyed = false,
                               const SendingGrading* sending = nullptr) {
    writeGradingReport(test.characters(), copy.characters(), grading, rules, keyed, report, sending);
}

}  // namespace plor::grade
