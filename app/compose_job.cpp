// The composing's steps.
#include "app/compose_job.hpp"

#include <filesystem>
#include <system_error>

namespace plor {

ComposeJob::ComposeJob(const Command& command, status::StatusStream& status)
    : JobSteps(command, status) {
    if (command_.quiz != nullptr && namesStandardOutput(command_.quiz)) status_.moveTo(stderr);
}

Failed ComposeJob::open(Inputs&) {
    if (command_.quiz != nullptr && namesStandardOutput(command_.quiz) &&
        namesStandardOutput(command_.output))
        return status_.tellFailure(status::OpenOutput, command_.quiz);
    return std::nullopt;
}

Failed ComposeJob::prepare() {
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
    if (command_.quiz != nullptr) {
        // The text just written is the quiz's input, so that no other name
        // for it can take the quiz over it. Only a file on disk is opened
        // again: opening a named pipe to read would wait for a writer.
        Inputs text;
        std::error_code unknown;
        if (!namesStandardOutput(command_.output) &&
            std::filesystem::is_regular_file(command_.output, unknown))
            (void)text.open(command_.output, status::OpenOutput);
        const Failed failed = writeFurtherOutput(
            command_.quiz, OutputKind::PlainText, text, status_, [this](OutputStream& out) {
                compose::writeQuiz(*exam_, out);
                return !out.failed();
            });
        if (failed) return *failed;
    }
    return status_.tellComposed(command_.compose.seed, exam_->slots, command_.compose.speed);
}

}  // namespace plor
