// The grading of a candidate's copy against the exam text.
#pragma once

#include "app/run_sequence.hpp"
#include "grade/grading.hpp"
#include "text/sent_text.hpp"

namespace plor {

class GradeJob {
public:
    static constexpr OutputKind Output = OutputKind::Text;

    GradeJob(const Command& command, status::StatusStream& status)
        : command_(command), status_(status) {}

    [[nodiscard]] Failed open(Inputs& inputs);
    /// Both texts are read whole and the copy is graded before any output is
    /// opened: a grading that cannot be done leaves the output as it was.
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure() { return status::Failure; }
    [[nodiscard]] int tell();

private:
    const char* copyName() const { return command_.copies.front(); }

    const Command& command_;
    status::StatusStream& status_;
    std::FILE* input_ = nullptr;
    std::FILE* copy_ = nullptr;
    SentText test_{MostGradedCharacters};
    SentText copied_{MostGradedCharacters};
    Grading grading_;
    bool noted_ = true;
};

}  // namespace plor
