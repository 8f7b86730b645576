// The candidate's sheet: the exam's head, fields for the name, the call and
// the date, a ruled line for each 25-slot row of the test to write the copy
// on, the ten questions, and a line `Answers` with the blanks numbered 1.
// to 10., the form a grading reads quiz answers from; never the answers.
//
// The sheet is laid out once, as lines of kinds, and written as plain text
// of at most 72 columns or as a PDF, which cairo draws; cairo is loaded
// when a PDF is first asked for, and a build without it writes text only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/compose.hpp"
#include "text/output_stream.hpp"

namespace plor::compose {

enum class Paper { A4, Letter };

/// A line of the sheet, and what kind of line it is.
struct SheetLine {
    enum class Kind { Title, Text, Heading, Ruled, Gap };
    Kind kind;
    std::string text;  // for Ruled, the words before the rule ("Name:"), if any
};

/// The sheet of `exam`, line by line; a Text line is at most 72 columns.
[[nodiscard]] std::vector<SheetLine> layOutSheet(const ComposedExam& exam);

/// The sheet as plain text: every line at most 72 columns, the rules drawn
/// with `_`.
void writeTextSheet(const ComposedExam& exam, OutputStream& out);

/// True when a sheet named `name` is a PDF: the name ends in .pdf, in any
/// case.
[[nodiscard]] bool isPdfSheetName(std::string_view name);

/// True when this build can write a PDF sheet (it found cairo).
[[nodiscard]] bool pdfSheetBuilt();

enum class PdfSheet {
    Written,     // all of it went to the stream (whose failed() tells the rest)
    Unloadable,  // cairo, or a function of it, could not be loaded
    Failed,      // cairo could not draw it
};

/// The sheet as a PDF on `paper`, one page after another as it fills them.
/// Loads cairo, once: false when it cannot be, or in a build without it.
[[nodiscard]] bool loadPdfSheetWriter();

/// `createdAt`, seconds since 1970 in UTC, is the date the PDF gives as its
/// creation; without it, cairo gives the time of writing, so that two sheets
/// of the same exam differ in those bytes.
[[nodiscard]] PdfSheet writePdfSheet(const ComposedExam& exam, Paper paper, std::optional<std::int64_t> createdAt,
                                     OutputStream& out);

/// The paper a system prefers, from the text of its /etc/papersize (a
/// name such as a4 or letter, after comment lines starting with #): Letter
/// for letter, A4 for anything else.
[[nodiscard]] Paper paperNamed(std::string_view papersize);

}  // namespace plor::compose
