// The composing of an exam text, and of its quiz when one is asked for.
#pragma once

#include <optional>

#include "app/run_sequence.hpp"
#include "compose/compose.hpp"

namespace plor {

class ComposeJob : public JobSteps {
public:
    /// The text has line feeds on every system, so that a seed gives the
    /// same bytes everywhere.
    static constexpr OutputKind Output = OutputKind::PlainText;

    /// With the quiz on standard output, the status messages go to standard
    /// error from the start, as with the text there.
    ComposeJob(const Command& command, status::StatusStream& status);

    /// Nothing is read; only the text and the quiz may not both go to
    /// standard output.
    [[nodiscard]] Failed open(Inputs& inputs);
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure();
    /// Writes the quiz, never over the text just written, then tells the
    /// length.
    [[nodiscard]] int tell();

private:
    std::optional<compose::ComposedExam> exam_;
};

}  // namespace plor
