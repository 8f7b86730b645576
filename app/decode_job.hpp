// The decoding of a recording or a key log into the text it holds.
#pragma once

#include <vector>

#include "app/run_sequence.hpp"
#include "decode/decode_input.hpp"
#include "decode/decoding.hpp"

namespace plor {

class DecodeJob : public JobSteps {
public:
    static constexpr OutputKind Output = OutputKind::Text;

    using JobSteps::JobSteps;

    [[nodiscard]] Failed open(Inputs& inputs);
    /// The whole input is read and decoded before the output is opened, so
    /// that a recording without Morse leaves no output behind.
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure();
    [[nodiscard]] int tell();

    /// What was decoded: the key timeline, the elements, the characters
    /// and the timing, for a job that grades them.
    const decode::Decoding& decoding() const { return decoding_; }

private:
    /// Tells why the input cannot be decoded, if it cannot.
    [[nodiscard]] Failed tellProblem(const decode::DecodeInput& input);

    std::FILE* input_ = nullptr;
    bool keyLog_ = false;
    decode::Decoding decoding_;
};

}  // namespace plor
