// The recording of an exam text as Morse code audio.
#pragma once

#include <cstdint>

#include "app/run_sequence.hpp"
#include "record/audio_format.hpp"
#include "record/recording.hpp"
#include "text/sent_text.hpp"
#include "text/unsent_notes.hpp"

namespace plor {

class RecordJob : public JobSteps {
public:
    static constexpr OutputKind Output = OutputKind::Binary;

    RecordJob(const Command& command, status::StatusStream& status);

    /// A format this build cannot write, a rate it cannot hold and a bit
    /// rate for a lossless format are refused before any file is opened.
    [[nodiscard]] Failed open(Inputs& inputs);
    /// A WAV header holds the length of the audio, so the whole text is read
    /// (and kept as its sent characters) before anything is written.
    [[nodiscard]] Failed prepare();
    [[nodiscard]] WriteEnd write(OutputStream& out);
    [[nodiscard]] int tellReadFailure();
    [[nodiscard]] int tell();

private:
    record::AudioFormat format_;
    record::Encoding encoding_;
    std::FILE* input_ = nullptr;
    SentText sent_{record::MaxRecordedCharacters};
    // The unsent characters counted, for the line that tells how many when
    // no notes tell which.
    UnsentNotes unsent_{nullptr, ""};
};

}  // namespace plor
