// The decoding's steps.
#include "app/decode_job.hpp"

#include "app/platform.hpp"
#include "decode/decode_input.hpp"

namespace plor {
namespace {

// Reads the whole input into `bytes`, at most one byte past `most`; false
// on a read error.
bool readAllBytes(std::FILE* input, std::vector<unsigned char>& bytes, std::uint64_t most) {
    constexpr std::size_t Block = 1 << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + Block);
        const std::size_t got = std::fread(bytes.data() + had, 1, Block, input);
        bytes.resize(had + got);
        if (got < Block) return !std::ferror(input);
        if (bytes.size() > most) return true;
    }
}

}  // namespace

Failed DecodeJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr) return status_.tellFailure(status::OpenInput, command_.input);
    return std::nullopt;
}

Failed DecodeJob::prepare() {
    // A file is mapped, so that its samples are read from the pages the
    // system holds anyway; a pipe, or a system that maps nothing, is read
    // into a buffer. Either is given back once the samples are read, or,
    // where the samples are the bytes themselves (16-bit mono WAV), once
    // they are decoded.
    MappedInput mapped;
    std::vector<unsigned char> bytes;
    decode::Bytes view;
    if (mapped.map(input_, decode::MostInputBytes)) {
        if (mapped.size() > decode::MostInputBytes)
            return status_.tellFailure(status::DecodeInput, command_.input, status::TooLargeToDecode);
        view = decode::Bytes(mapped.data(), static_cast<std::size_t>(mapped.size()));
    } else {
        if (!readAllBytes(input_, bytes, decode::MostInputBytes)) return tellReadFailure();
        if (bytes.size() > decode::MostInputBytes)
            return status_.tellFailure(status::DecodeInput, command_.input, status::TooLargeToDecode);
        view = bytes;
    }
    decode::DecodeInput input = decode::readDecodeInput(view, decode::Samples::InPlace);
    if (input.audio.inPlace == nullptr) {
        mapped.unmap();
        bytes = std::vector<unsigned char>();
    }
    keyLog_ = input.keyLog;
    using decode::InputProblem;
    const char* why = nullptr;
    switch (input.problem) {
    case InputProblem::None: break;
    case InputProblem::NotAudio: why = status::NotAudio; break;
    case InputProblem::BadKeyLog: return status_.tellBadKeyLogLine(command_.input, input.badLine);
    case InputProblem::TooLong: why = status::TooLongToDecode; break;
    case InputProblem::RateTooLow: why = status::RateTooLowToDecode; break;
    case InputProblem::NoAudioReader: why = status::NoAudioReader; break;
    case InputProblem::AudioNotBuilt: why = status::AudioNotBuilt; break;
    }
    if (why != nullptr) return status_.tellFailure(status::DecodeInput, command_.input, why);
    decoding_ = decode::decodeInput(input, command_.decodeToneHz);
    if (!decoding_.found) return status_.tellNoMorse(command_.input);
    return std::nullopt;
}

WriteEnd DecodeJob::write(OutputStream& out) {
    out.write(decode::decodedText(decoding_));
    return out.failed() ? WriteEnd::OutputFailed : WriteEnd::Written;
}

int DecodeJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

int DecodeJob::tell() {
    const decode::Timing& timing = decoding_.timing;
    return status_.tellDecoded(decoding_.sentCharacters(), timing.overallWpm, timing.characterWpm,
                               keyLog_ ? -1.0 : decoding_.toneHz, decoding_.otherToneHz);
}

}  // namespace plor
