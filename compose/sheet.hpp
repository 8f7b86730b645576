// The candidate's sheet: the exam's head with its length as heard, fields
// for the candidate and for the examiners, the instructions, a ruled line
// for each 25-slot row of the test to write the copy on, and, on a page of
// its own so that a room can hand it out after the transmission, the ten
// questions and a line `Answers` with the blanks numbered 1. to 10., the
// form a grading reads quiz answers from; never the answers.
//
// The sheet is laid out once, as lines of kinds, and written as plain text
// of at most 72 columns (a form feed before the questions' page) or as a
// PDF, which cairo draws in SheetFontFamily alone, found by that exact name
// through fontconfig; cairo is loaded when a PDF is first asked for, and a
// build without it writes text only.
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

/// The one font family of the PDF sheet, and the Debian package that holds
/// it (the package depends on it): the sheet never takes another in its
/// place, so that one exam gives the same pages on every machine.
inline constexpr const char* SheetFontFamily = "DejaVu Sans Mono";
inline constexpr const char* SheetFontPackage = "fonts-dejavu-core";

/// A line of the sheet, and what kind of line it is.
struct SheetLine {
    enum class Kind {
        Title,
        Text,     // at most 72 columns
        Heading,  // a heading and the lines under it stand on one page
        Field,    // a label ("Name:") and a rule to write on
        Copy,     // a rule for one row of the copy, with room above it
        Answer,   // a number ("1.", right-aligned under the widest) and its blank
        Gap,
        Page,  // what follows begins a new page
    };
    Kind kind;
    std::string text;  // for Field the label, for Answer the number and its period
};

/// The sheet of `exam`, line by line; `heardMinutes` is the test's length as
/// the room hears it, in minutes ("5.23").
[[nodiscard]] std::vector<SheetLine> layOutSheet(const ComposedExam& exam, std::string_view heardMinutes);

/// The sheet as plain text: every line at most 72 columns, the rules drawn
/// with `_`, a blank line between the copy's rules, a form feed before the
/// questions' page.
void writeTextSheet(const ComposedExam& exam, std::string_view heardMinutes, OutputStream& out);

/// True when a sheet named `name` is a PDF: the name ends in .pdf, in any
/// case.
[[nodiscard]] bool isPdfSheetName(std::string_view name);

/// True when this build can write a PDF sheet (it found cairo).
[[nodiscard]] bool pdfSheetBuilt();

enum class PdfSheet {
    Written,      // all of it went to the stream (whose failed() tells the rest)
    Unloadable,   // cairo, or a function of it or of fontconfig, could not be loaded
    FontMissing,  // fontconfig finds no SheetFontFamily (regular and bold)
    Failed,       // cairo could not draw it
};

/// Loads cairo and finds the sheet's font, once: Written when a PDF can be
/// drawn, else why not (Unloadable also in a build without cairo).
[[nodiscard]] PdfSheet loadPdfSheetWriter();

/// The sheet as a PDF on `paper`. `createdAt`, seconds since 1970 in UTC,
/// from 0 to MaxCreationTime, is the date the PDF gives as its creation;
/// without it, cairo gives the time of writing, so that two sheets of the
/// same exam differ in those bytes.
[[nodiscard]] PdfSheet writePdfSheet(const ComposedExam& exam, std::string_view heardMinutes, Paper paper,
                                     std::optional<std::int64_t> createdAt, OutputStream& out);

/// The last second a PDF date can hold, 9999-12-31T23:59:59Z: its year has
/// four digits.
inline constexpr std::int64_t MaxCreationTime = 253402300799;

/// The paper a system prefers, from the text of its /etc/papersize (a
/// name such as a4 or letter, after comment lines starting with #): Letter
/// for letter, A4 for anything else.
[[nodiscard]] Paper paperNamed(std::string_view papersize);

}  // namespace plor::compose
