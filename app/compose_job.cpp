// The composing's steps.
#include "app/compose_job.hpp"

namespace plor {

Failed ComposeJob::open(Inputs&) { return std::nullopt; }

// The quiz is an output of the run beside the text: compared with the text
// and the standard streams by identity before anything is written, and
// replacing its old file only together with the text's.
std::vector<FurtherOutput> ComposeJob::furtherOutputs() {
    if (command_.quiz == nullptr) return {};
    return {{command_.quiz, OutputKind::PlainText, status::OpenQuiz, status::WriteQuiz, true,
             [this](OutputStream& out) {
                 compose::writeQuiz(*exam_, out);
                 return !out.failed();
             }}};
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

int ComposeJob::tell() {
    return status_.tellComposed(command_.compose.seed, exam_->slots, command_.compose.speed);
}

}  // namespace plor
