// The grading's steps.
#include "app/grade_job.hpp"

#include "grade/grading_report.hpp"

namespace plor {

Failed GradeJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr) return status_.tellFailure(status::OpenInput, command_.input);
    copy_ = inputs.open(copyName(), status::OpenCopy);
    if (copy_ == nullptr) return status_.tellFailure(status::OpenCopy, copyName());
    return std::nullopt;
}

Failed GradeJob::prepare() {
    TextEnd end = readWhole(input_, command_.input, command_.unsent, test_, noted_);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadInput, command_.input);
    if (end == TextEnd::TooLong)
        return status_.tellFailure(status::GradeInput, command_.input, status::TooManyToGrade);
    if (end == TextEnd::TooLarge)
        return status_.tellFailure(status::GradeInput, command_.input, status::TooLargeToHold);
    end = readWhole(copy_, copyName(), command_.unsent, copied_, noted_);
    if (end == TextEnd::ReadFailed) return status_.tellFailure(status::ReadCopy, copyName());
    if (end == TextEnd::TooLong)
        return status_.tellFailure(status::GradeCopy, copyName(), status::TooManyToGrade);
    if (end == TextEnd::TooLarge)
        return status_.tellFailure(status::GradeCopy, copyName(), status::TooLargeToHold);
    grading_ = gradeCopy(test_, copied_);
    return std::nullopt;
}

WriteEnd GradeJob::write(OutputStream& out) {
    writeGradingReport(test_, copied_, grading_, out);
    return WriteEnd::Written;
}

int GradeJob::tell() {
    if (!noted_) return status_.tellFailure(status::WriteNotes);
    return status_.tellNormalEnd();
}

}  // namespace plor
