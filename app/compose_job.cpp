// The composing's steps.
#include "app/compose_job.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compose/sheet.hpp"
#include "record/recording.hpp"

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

// The composed text at the default timing of a recording at its speed:
// characters at 15 wpm, or at the speed when it is more.
DecimalText recordedMinutes(const compose::ComposedExam& exam) {
    SentText sent;
    (void)sent.add(exam.text);
    RecordSettings settings;
    const int speed = exam.settings.speed;
    settings.speed = {speed, speed > DefaultCharacterWpm ? speed : DefaultCharacterWpm};
    return sendingMinutesText(sent, settings);
}

}  // namespace

ComposeJob::ComposeJob(const Command& command, status::StatusStream& status)
    : JobSteps(command, status) {
    for (const char* further : {command_.quiz, command_.sheet})
        if (further != nullptr && namesStandardOutput(further)) status_.moveTo(stderr);
}

// At most one of the text, the quiz and the sheet goes to standard output.
Failed ComposeJob::open(Inputs&) {
    const char* toOutput = namesStandardOutput(command_.output) ? command_.output : nullptr;
    for (const char* further : {command_.quiz, command_.sheet}) {
        if (further == nullptr || !namesStandardOutput(further)) continue;
        if (toOutput != nullptr) return status_.tellFailure(status::OpenOutput, further);
        toOutput = further;
    }
    return std::nullopt;
}

// cairo is loaded before anything is written, so that a PDF that cannot be
// drawn leaves no text behind it.
Failed ComposeJob::prepare() {
    if (command_.sheet != nullptr && compose::isPdfSheetName(command_.sheet) &&
        !compose::loadPdfSheetWriter())
        return status_.tellFailure(status::OpenOutput, command_.sheet, status::NoCairo);
    exam_ = compose::composeExam(command_.compose);
    if (!exam_) return status_.tellFailure(status::ComposeExam);
    return std::nullopt;
}

WriteEnd ComposeJob::write(OutputStream& out) {
    compose::writeExamText(*exam_, out);
    return out.failed() ? WriteEnd::OutputFailed : WriteEnd::Written;
}

// Nothing is read, so nothing can fail to be.
int ComposeJob::tellReadFailure() { return status::Failure; }

int ComposeJob::tell() {
    // The text just written is the further outputs' input, so that no other
    // name for it can take them over it. Only a file on disk is opened
    // again: opening a named pipe to read would wait for a writer.
    Inputs text;
    std::error_code unknown;
    if (!namesStandardOutput(command_.output) && std::filesystem::is_regular_file(command_.output, unknown))
        (void)text.open(command_.output, status::OpenOutput);
    if (command_.quiz != nullptr) {
        const Failed failed = writeFurtherOutput(
            command_.quiz, OutputKind::PlainText, text, status_, [this](OutputStream& out) {
                compose::writeKey(*exam_, out);
                return !out.failed();
            });
        if (failed) return *failed;
    }
    if (command_.sheet != nullptr) {
        const bool pdf = compose::isPdfSheetName(command_.sheet);
        const compose::Paper paper = command_.paper ? *command_.paper : systemPaper();
        const Failed failed = writeFurtherOutput(
            command_.sheet, pdf ? OutputKind::Binary : OutputKind::PlainText, text, status_,
            [this, pdf, paper](OutputStream& out) {
                if (!pdf) compose::writeTextSheet(*exam_, out);
                else if (compose::writePdfSheet(*exam_, paper, out) != compose::PdfSheet::Written) return false;
                return !out.failed();
            });
        if (failed) return *failed;
    }
    return status_.tellComposed(command_.compose.seed, exam_->slots, command_.compose.speed,
                                recordedMinutes(*exam_));
}

}  // namespace plor
