// The decoding's steps.
#include "app/decode_job.hpp"

#include "app/platform.hpp"
#include "decode/decode_input.hpp"

namespace plor {

// Turns a recording or a key log into text in steps that hand on through members: open leaves the
// stream in input_, prepare reads and decodes it into decoding_, and write and tell only use that
// result, so they need a prepare that succeeded. A step that cannot go on tells why through
// status_ and returns a filled Failed; an empty one means carry on.
Failed DecodeJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr)
        return status_.tellFailure(status::OpenInput, command_.input, status::whyNotOpened(inputs.error()));
    return std::nullopt;
}

Failed DecodeJob::prepare() {
    // The input is read in blocks as it comes, a file or a pipe alike, and
    // decoded as it is read: its samples are never held whole.
    decode::OpenedInput opened = decode::openDecodeInput(input_);
    // A reference, not a copy: decodeOpened works on `opened`, and the second tellProblem must see
    // a problem that arises while the rest is read.
    const decode::DecodeInput& input = opened.input;
    keyLog_ = input.keyLog;
    if (Failed refused = tellProblem(input)) return refused;
    decoding_ = decode::decodeOpened(opened, command_.decodeToneHz);
    if (Failed failed = tellProblem(input)) return failed;
    // An input cut short is told but does not stop the run: what was decoded from it is still
    // written.
    if (input.shortfall) status_.tellEndsEarly(command_.input, *input.shortfall);
    if (!decoding_.found) return status_.tellNoMorse(command_.input);
    return std::nullopt;
}

Failed DecodeJob::tellProblem(const decode::DecodeInput& input) {
    using decode::InputProblem;
    const char* why = nullptr;
    switch (input.problem) {
        case InputProblem::None: return std::nullopt;
        case InputProblem::NotAudio: why = status::NotAudio; break;
        case InputProblem::BadKeyLog:
            return status_.tellBadKeyLogLine(command_.input, input.badLine, input.keyLogFault);
        case InputProblem::TooLong: why = status::TooLongToDecode; break;
        case InputProblem::RateTooLow: why = status::RateTooLowToDecode; break;
        case InputProblem::NoAudioReader: why = status::NoAudioReader; break;
        case InputProblem::AudioNotBuilt: why = status::AudioNotBuilt; break;
        case InputProblem::ReadFailed: return tellReadFailure();
    }
    return status_.tellFailure(status::DecodeInput, command_.input, why);
}

WriteEnd DecodeJob::write(OutputStream& out) {
    out.write(decode::decodedText(decoding_));
    return out.failed() ? WriteEnd::OutputFailed : WriteEnd::Written;
}

int DecodeJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

int DecodeJob::tell() {
    const decode::Timing& timing = decoding_.timing;
    // A key log has no pitch of its own, so -1.0 goes in the tone's place.
    return status_.tellDecoded(decoding_.sentCharacters(), timing.overallWpm, timing.characterWpm,
                               keyLog_ ? -1.0 : decoding_.toneHz, decoding_.otherToneHz);
}

}  // namespace plor
