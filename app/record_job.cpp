// The recording's steps.
#include "app/record_job.hpp"

#include "record/recording.hpp"

namespace plor {
namespace {

// The recording keeps a text only while it can still fit a WAV file.
struct MorseKeeper {
    MorseText& morse;
    bool add(const unsigned char* bytes, std::size_t size) {
        morse.add(bytes, size);
        return morse.isComplete();
    }
};

}  // namespace

Failed RecordJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr) return status_.tellFailure(status::OpenInput, command_.input);
    return std::nullopt;
}

Failed RecordJob::prepare() {
    MorseKeeper keep{morse_};
    const TextEnd end = readWhole(input_, command_.input, command_.unsent, keep, noted_);
    if (end == TextEnd::ReadFailed) return tellReadFailure();
    if (end == TextEnd::TooLarge)
        return status_.tellFailure(status::RecordInput, command_.input, status::TooLargeToHold);
    if (end == TextEnd::TooLong || !fitsWaveFile(morse_, command_.record))
        return status_.tellFailure(status::RecordInput, command_.input, status::PastWaveLimit);
    return std::nullopt;
}

WriteEnd RecordJob::write(OutputStream& out) {
    return writeRecording(morse_, command_.record, out) ? WriteEnd::Written : WriteEnd::OutputFailed;
}

int RecordJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

int RecordJob::tell() {
    if (!noted_) return status_.tellFailure(status::WriteNotes);
    const Speed speed = command_.record.speed;
    return status_.tellRecordingLength(sendingMinutes(morse_, speed), speed.overall, speed.character);
}

}  // namespace plor
