// The report on an exam text: its listing, written while the text is read,
// and the summary.
#pragma once

#include "app/run_sequence.hpp"
#include "text/alphabet.hpp"

namespace plor {

class ReportJob : public JobSteps {
public:
    static constexpr OutputKind Output = OutputKind::Text;
    static constexpr bool ReadsAsItWrites = true;

    using JobSteps::JobSteps;

    [[nodiscard]] Failed open(Inputs& inputs);
    /// The text is read as the listing is written: nothing to read first.
    [[nodiscard]] Failed prepare() { return std::nullopt; }
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure();
    [[nodiscard]] int tell();

private:
    std::FILE* input_ = nullptr;
};

}  // namespace plor
