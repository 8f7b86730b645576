// The recording of an exam text as Morse code audio.
#pragma once

#include "app/run_sequence.hpp"
#include "record/morse_text.hpp"

namespace plor {

class RecordJob {
public:
    static constexpr OutputKind Output = OutputKind::Binary;

    RecordJob(const Command& command, status::StatusStream& status)
        : command_(command), status_(status) {}

    [[nodiscard]] Failed open(Inputs& inputs);
    /// The WAV header holds the length of the audio, so the whole text is read
    /// (and kept as its sent characters) before anything is written.
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure();
    [[nodiscard]] int tell();

private:
    const Command& command_;
    status::StatusStream& status_;
    std::FILE* input_ = nullptr;
    MorseText morse_;
    bool noted_ = true;
};

}  // namespace plor
