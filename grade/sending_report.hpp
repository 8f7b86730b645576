// The sending test's report: the decoded copy graded as a written copy is
// (the listing, the solid copy, the errors and the verdict), with the
// sending's own lines under the listing: a line for each error of the
// keying with its kind and each correction, the speed, the timing and the
// fist. A rule of errors counts the keying's uncorrected errors.
#pragma once

#include "grade/grading.hpp"
#include "grade/grading_rules.hpp"
#include "grade/sending_grading.hpp"
#include "grade/session_summary.hpp"
#include "text/output_stream.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {

/// `value` (0 or more) with `decimals` places, rounded half away from zero
/// by hand, so that no locale and no platform's printf changes a report.
void writeFixed(OutputStream& out, double value, int decimals);

/// The figures a session keeps of a keyed copy: its written grading's, its
/// uncorrected errors and the speeds it was sent at.
[[nodiscard]] SessionCopy::Figures sentFiguresOf(const Grading& written, const SendingGrading& sending,
                                                 const GradingRules& rules);

/// The most elements too ambiguous to call that are named one a line; the
/// rest are counted on one more line.
inline constexpr std::size_t MaxAmbiguousNamed = 10;

/// The sending's own lines, from the empty line before them to the last:
///
///     Sending errors:     2 uncorrected,     1 corrected.
///     Slot    13: K -.- sent as R .-.: a missing dah, an extra dit.
///     Slot    41: corrected: QUIKC taken back, QUICK sent again.
///     Slot    60: a missing word space before T.
///     Speed sent: 13.0 wpm, characters at 18.0 wpm.
///     Timing: dah 3.02 dits, weight 50 %, gaps 1.0 / 3.1 / 7.2 units.
///     ...
void writeSendingLines(const SendingGrading& sending, OutputStream& report);

/// The grading of `copy`, the sent text of sending.copy, against `test` as
/// a written copy, with the keying's uncorrected errors for a rule of errors.
[[nodiscard]] Grading gradeSentCopy(const SentText& test, const SentText& copy, const SendingGrading& sending,
                                    AlignmentProgress* progress = nullptr);

/// The whole report of a sending test: the written grading's listing, the
/// sending's lines, then the written grading's summary with the verdict.
/// `written` is gradeSentCopy's.
void writeSendingReport(const SentText& test, const SentText& copy, const Grading& written,
                        const SendingGrading& sending, const GradingRules& rules, OutputStream& report);

}  // namespace plor::grade
