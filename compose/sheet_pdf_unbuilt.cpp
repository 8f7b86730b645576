// A build without cairo (the Windows cross build, or one made without its
// headers or fontconfig's) writes no PDF sheet; the command line refuses one
// before any work, and a text sheet works everywhere.
#include "compose/sheet.hpp"

namespace plor::compose {

bool pdfSheetBuilt() { return false; }

PdfSheet loadPdfSheetWriter() { return PdfSheet::Unloadable; }

PdfSheet writePdfSheet(const ComposedExam&, std::string_view, Paper, std::optional<std::int64_t>, OutputStream&) {
    return PdfSheet::Unloadable;
}

}  // namespace plor::compose
