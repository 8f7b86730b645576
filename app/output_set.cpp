// The run's outputs, compared, opened and committed together.
#include "app/output_set.hpp"

#include <cerrno>

namespace plor {

std::size_t OutputSet::add(const char* name, OutputKind kind, bool mayBeStandardOutput) {
    Output output;
    output.name = name;
    output.kind = kind;
    if (name != nullptr) {
        output.standard = mayBeStandardOutput ? namesStandardOutput(name) : isStandardStream(name);
        output.refusesStandardOutput = output.standard && !mayBeStandardOutput;
        if (!output.standard) output.file = std::make_unique<OutputFile>();
    }
    outputs_.push_back(std::move(output));
    return outputs_.size() - 1;
}

bool OutputSet::anyToStandardOutput() const {
    for (const Output& output : outputs_)
        if (output.standard) return true;
    return false;
}

bool OutputSet::anyFile() const {
    for (const Output& output : outputs_)
        if (output.file) return true;
    return false;
}

// Whether the output `at` may be written: it is no input, no file that
// standard output or standard error writes to (where the status messages
// and the notes go), and no output declared before it, under any name.
std::optional<OutputFailure> OutputSet::check(std::size_t at, const std::vector<FileIdentity>& inputs) const {
    const Output& output = outputs_[at];
    const auto refused = [at](const char* why) { return OutputFailure{at, 0, why}; };
    if (output.name == nullptr) return std::nullopt;
    if (output.standard) {
        if (output.refusesStandardOutput) return refused(refusal::NotToStandardOutput);
        if (wasClosedAtStart(stdout)) return refused(refusal::StandardOutputClosed);
        for (std::size_t before = 0; before < at; ++before)
            if (outputs_[before].standard) return refused(refusal::StandardOutputTaken);
        const FileIdentity out = identityOf(stdout);
        for (const FileIdentity& input : inputs)
            if (sameFile(out, input)) return refused(refusal::StandardOutputIsAnInput);
        // The messages move to standard error; were it standard output's
        // own regular file (> f 2>&1), they would land inside the output.
        // A terminal or a pipe that both share is read as it comes.
        if (out.kind == FileIdentity::File && isDiskFile(stdout) && sameFile(out, identityOf(stderr)))
            return refused(refusal::StandardStreamsShareAFile);
        return std::nullopt;
    }
    if (output.file->isClosedStream()) return OutputFailure{at, EBADF, refusal::LeadsToClosedStream};
    const FileIdentity& mine = output.file->identity();
    for (const FileIdentity& input : inputs)
        if (sameFile(mine, input)) return refused(refusal::IsAnInput);
    if (sameFile(mine, identityOf(stdout))) return refused(refusal::IsStandardOutputsFile);
    if (sameFile(mine, identityOf(stderr))) return refused(refusal::IsStandardErrorsFile);
    for (std::size_t before = 0; before < at; ++before) {
        const Output& other = outputs_[before];
        if (other.file && sameFile(mine, other.file->identity())) return refused(refusal::IsAnotherOutput);
    }
    return std::nullopt;
}

std::optional<OutputFailure> OutputSet::open(const std::vector<FileIdentity>& inputs) {
    if (anyFile()) treatWriteSignalsAsFailures();
    // Nothing changes until every output has been found and compared.
    for (std::size_t at = 0; at < outputs_.size(); ++at) {
        Output& output = outputs_[at];
        if (output.file && !output.file->find(output.name)) {
            const int error = errno;
            abandon();
            return OutputFailure{at, error};
        }
    }
    for (std::size_t at = 0; at < outputs_.size(); ++at) {
        if (std::optional<OutputFailure> failure = check(at, inputs)) {
            abandon();
            return failure;
        }
    }
    for (std::size_t at = 0; at < outputs_.size(); ++at) {
        Output& output = outputs_[at];
        if (output.name == nullptr) {
            output.stream = openConsole();
        } else if (output.standard) {
            prepareStandardOutput(output.kind);
            output.stream = stdout;
        } else if (output.file->open(output.kind)) {
            output.stream = output.file->stream();
        }
        if (output.stream == nullptr) {
            const int error = errno;
            abandon();
            return OutputFailure{at, error};
        }
        std::setvbuf(output.stream, nullptr, _IONBF, 0);
    }
    return std::nullopt;
}

std::optional<OutputFailure> OutputSet::commit() {
    std::optional<OutputFailure> fileFailed, streamFailed;
    for (std::size_t at = 0; at < outputs_.size(); ++at) {
        Output& output = outputs_[at];
        if (output.stream == nullptr) continue;
        bool written;
        if (output.file) {
            written = output.file->finish();
        } else {
            // glibc's fclose can succeed after a failed flush, so the
            // stream's error state is read first.
            written = std::fflush(output.stream) == 0 && !std::ferror(output.stream);
            if (std::fclose(output.stream) != 0) written = false;
        }
        output.stream = nullptr;
        std::optional<OutputFailure>& failed = output.file ? fileFailed : streamFailed;
        if (!written && !failed) failed = OutputFailure{at, errno};
    }
    if (fileFailed) {
        abandon();
        return fileFailed;
    }
    // The room for the copies into files with other hard links is reserved
    // first, changing nothing. Then files not there before: their rename is
    // the only step that can still fail for good (an old file that the
    // rename cannot replace is copied into from the new one), so a failure
    // leaves every old file as it was. The copies go last: the one step that
    // is not atomic comes when every other output stands.
    for (std::size_t at = 0; at < outputs_.size(); ++at) {
        Output& output = outputs_[at];
        if (!output.file || output.file->prepare()) continue;
        const OutputFailure failure{at, errno};
        abandon();
        return failure;
    }
    enum Step { Fresh, Renamed, CopiedBack };
    for (Step step : {Fresh, Renamed, CopiedBack}) {
        for (std::size_t at = 0; at < outputs_.size(); ++at) {
            Output& output = outputs_[at];
            if (!output.file) continue;
            const Step its = output.file->copiesBack()                                  ? CopiedBack
                             : output.file->identity().kind == FileIdentity::NotYetMade ? Fresh
                                                                                        : Renamed;
            if (its != step || output.file->publish()) continue;
            OutputFailure failure{at, errno};
            failure.keptAt = output.file->keptAt();
            abandon();
            return failure;
        }
    }
    return streamFailed;
}

void OutputSet::abandon() {
    for (Output& output : outputs_) {
        if (output.file) {
            output.file->abandon();
        } else if (output.stream != nullptr) {
            std::fclose(output.stream);
        }
        output.stream = nullptr;
    }
}

}  // namespace plor
