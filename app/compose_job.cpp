// The composing's steps.
#include "app/compose_job.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "compose/sheet.hpp"
#include "base/whole_number.hpp"

namespace plor {
namespace {

// The paper the system prefers, where it says one: /etc/papersize, as the
// Debian systems keep it; A4 where there is none.
compose::Paper systemPaper() {
    std::FILE* file = std::fopen("/etc/papersize", "rb");
    if (file == nullptr) return compose::Paper::A4;
    char text[256];
    const std::size_t size = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    return compose::paperNamed(std::string_view(text, size));
}

// SOURCE_DATE_EPOCH (seconds since 1970), as builds that must come out the
// same bytes every time set it, is the date a PDF sheet gives as its
// creation. Unset or empty, there is none, and cairo gives the time of
// writing; set to anything but a whole number that a PDF's date can hold,
// the run is refused, as reproducible builds define the variable, rather
// than give a date nobody set.
struct SheetDate {
    bool valid = true;
    std::optional<std::int64_t> seconds;
};

SheetDate sheetCreationTime() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return {};
    const std::optional<std::int64_t> seconds = parseWholeNumber<std::int64_t>(epoch, 0, compose::MaxCreationTime);
    return {seconds.has_value(), seconds};
}

}  // namespace

Failed ComposeJob::open(Inputs&) { return std::nullopt; }

// The key and the sheet are outputs of the run beside the text: compared
// with the text and the standard streams by identity before anything is
// written, and replacing their old files only together with the text's.
std::vector<FurtherOutput> ComposeJob::furtherOutputs() {
    std::vector<FurtherOutput> outputs;
    if (command_.quiz != nullptr)
        outputs.push_back({command_.quiz, OutputKind::PlainText, status::OpenQuiz, status::WriteQuiz, true,
                           [this](OutputStream& out) {
                               compose::writeKey(*exam_, out);
                               return !out.failed();
                           }});
    if (command_.sheet != nullptr) {
        const bool pdf = compose::isPdfSheetName(command_.sheet);
        const compose::Paper paper = command_.paper ? *command_.paper : systemPaper();
        outputs.push_back({command_.sheet, pdf ? OutputKind::Binary : OutputKind::PlainText, status::OpenSheet,
                           status::WriteSheet, true, [this, pdf, paper](OutputStream& out) {
                               const DecimalText& heard = exam_->heardMinutes;
                               if (!pdf)
                                   compose::writeTextSheet(*exam_, heard.view(), out);
                               else if (compose::writePdfSheet(*exam_, heard.view(), paper, sheetCreationTime().seconds,
                                                               out) != compose::PdfSheet::Written)
                                   return false;
                               return !out.failed();
                           }});
    }
    return outputs;
}

// cairo is loaded before anything is written, so that a PDF that cannot be
// drawn leaves every old file as it was.
Failed ComposeJob::prepare() {
    if (command_.sheet != nullptr && compose::isPdfSheetName(command_.sheet)) {
        if (!sheetCreationTime().valid) {
            const std::string why = status::badSourceDateEpoch(compose::MaxCreationTime);
            return status_.tellFailure(status::OpenSheet, command_.sheet, why.c_str());
        }
        switch (compose::loadPdfSheetWriter()) {
            case compose::PdfSheet::Written: break;
            case compose::PdfSheet::FontMissing: {
                const std::string why = status::noSheetFont(compose::SheetFontFamily, compose::SheetFontPackage);
                return status_.tellFailure(status::OpenSheet, command_.sheet, why.c_str());
            }
            default: return status_.tellFailure(status::OpenSheet, command_.sheet, status::NoCairo);
        }
    }
    exam_ = compose::composeExam(command_.compose);
    if (!exam_) return status_.tellFailure(status::ComposeExam);
    return std::nullopt;
}

WriteEnd ComposeJob::write(OutputStream& out) {
    compose::writeExamText(*exam_, out);
    return out.failed() ? WriteEnd::OutputFailed : WriteEnd::Written;
}

int ComposeJob::tell() {
    return status_.tellComposed(command_.compose.seed, exam_->slots, command_.compose.speed, exam_->heardMinutes);
}

}  // namespace plor
