// The composing of an exam text, and of its key and the candidate's sheet
// when they are asked for.
#pragma once

#include <optional>
#include <vector>

#include "app/run_sequence.hpp"
#include "compose/compose.hpp"

namespace plor {

class ComposeJob : public JobSteps {
public:
    /// The text has line feeds on every system, so that a seed gives the
    /// same bytes everywhere.
    static constexpr OutputKind Output = OutputKind::PlainText;

    using JobSteps::JobSteps;

    /// Nothing is read.
    [[nodiscard]] Failed open(Inputs& inputs);
    /// The key and the sheet, when asked for.
    std::vector<FurtherOutput> furtherOutputs();
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tell();

private:
    std::optional<compose::ComposedExam> exam_;
};

}  // namespace plor
