// The run sequence, and the table of jobs that follow it.
#include "app/run_sequence.hpp"

#include "app/compose_job.hpp"
#include "app/decode_job.hpp"
#include "app/grade_job.hpp"
#include "app/record_job.hpp"
#include "app/math_on_demand.hpp"
#include "app/report_job.hpp"
#include "text/shown_text.hpp"

#include <cerrno>
#include <string>
#include <exception>
#include <new>
#include <type_traits>

namespace plor {

Inputs::~Inputs() {
    for (std::FILE* file : files_) std::fclose(file);
}

std::FILE* Inputs::open(const char* name, const char* what) {
    std::FILE* file = openInput(name);
    if (file == nullptr) {
        error_ = errno;
        return nullptr;
    }
    files_.push_back(file);
    names_.push_back(name);
    whats_.push_back(what);
    return file;
}

FileIdentity Inputs::setAside(std::FILE* file) {
    const FileIdentity identity = identityOf(file);
    for (std::size_t at = 0; at < files_.size(); ++at) {
        if (files_[at] != file) continue;
        files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(at));
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(at));
        whats_.erase(whats_.begin() + static_cast<std::ptrdiff_t>(at));
        std::fclose(file);
        break;
    }
    setAside_.push_back(identity);
    return identity;
}

std::vector<FileIdentity> Inputs::identities() const {
    std::vector<FileIdentity> all = setAside_;
    for (std::FILE* file : files_) all.push_back(identityOf(file));
    return all;
}

namespace {

using status::StatusStream;

// What a failure to open or to write each output is called: the job's own
// output first, then its further outputs in the order declared.
struct OutputNames {
    const char* name;
    const char* openWhat;
    const char* writeWhat;
};

int tellOpenFailure(const OutputNames& output, const OutputFailure& failure, StatusStream& status) {
    if (output.name == nullptr) {
        const char* why = status::whyNotOpened(failure.error);
        return status.tellFailure(status::OpenConsole, nullptr, why == status::TooManyOpen ? why : status::NoConsole);
    }
    const char* why = failure.refusal != nullptr ? failure.refusal : status::whyNotOpened(failure.error);
    return status.tellFailure(output.openWhat, output.name, why);
}

int tellWriteFailure(const OutputNames& output, StatusStream& status, const std::string& keptAt = "") {
    if (output.name == nullptr) return status.tellFailure(status::WriteConsole);
    if (keptAt.empty()) return status.tellFailure(output.writeWhat, output.name);
    const std::string why = std::string(status::CutCopyIntoLinks) + " " + showName(keptAt.c_str()) + ".";
    return status.tellFailure(output.writeWhat, output.name, why.c_str());
}

// What must hold of the standard streams before a job reads or writes: notes
// asked for have a standard error to go to, one that is none of the texts;
// and no stream is read as two texts (a pipe read for the test has nothing
// left for the copy).
Failed checkStreams(const Command& command, const Inputs& inputs, StatusStream& status) {
    const std::vector<std::FILE*>& files = inputs.files();
    if (command.unsent) {
        if (wasClosedAtStart(stderr)) return status.tellFailure(status::WriteNotes);
        for (std::size_t at = 0; at < files.size(); ++at)
            if (sharesFile(stderr, files[at])) return status.tellFailure(status::WriteNotesOver, inputs.name(at));
    }
    for (std::size_t first = 0; first < files.size(); ++first)
        for (std::size_t second = first + 1; second < files.size(); ++second)
            if (!isDiskFile(files[first]) && sharesFile(files[first], files[second]))
                return status.tellFailure(inputs.what(second), inputs.name(second), status::ReadTwice);
    return std::nullopt;
}

template <class Steps>
int runSequence(const Command& command, StatusStream& status) {
    Steps job(command, status);
    std::vector<FurtherOutput> further = job.furtherOutputs();
    OutputSet outputs;
    std::vector<OutputNames> names;
    outputs.add(command.output, Steps::Output, true);
    names.push_back({command.output, status::OpenOutput, status::WriteOutput});
    for (const FurtherOutput& output : further) {
        outputs.add(output.name, output.kind, output.mayBeStandardOutput);
        names.push_back({output.name, output.openWhat, output.writeWhat});
    }
    // From the start, so that the two never mix; and where standard output
    // was closed when plor started, the messages still reach someone.
    if (outputs.anyToStandardOutput() || (wasClosedAtStart(status.file()) && !wasClosedAtStart(stderr)))
        status.moveTo(stderr);

    // Every job but the report computes, with libm loaded on demand: it is
    // loaded before anything is opened, while a descriptor is still free.
    if constexpr (!std::is_same_v<Steps, ReportJob>) {
        if (!mathLibraryLoads()) return status.tellFailure(status::LoadMath, nullptr, status::whyMathNotLoaded(errno));
    }
    Inputs inputs;
    if (Failed failed = job.open(inputs)) return *failed;
    if (Failed failed = checkStreams(command, inputs, status)) return *failed;
    if (Failed failed = job.prepare()) return *failed;

    if (std::optional<OutputFailure> failure = outputs.open(inputs.identities()))
        return tellOpenFailure(names[failure->at], *failure, status);
    if (Steps::Output == OutputKind::Binary && isTerminal(outputs.stream(0))) {
        outputs.abandon();
        return status.tellFailure(status::WriteOutput, command.output, status::NotToATerminal);
    }
    bool written;
    {
        OutputStream out(outputs.stream(0));
        const WriteEnd end = job.write(out);
        if constexpr (Steps::ReadsAsItWrites) {
            if (end == WriteEnd::ReadFailed) {
                outputs.abandon();
                return job.tellReadFailure();
            }
        }
        written = end == WriteEnd::Written && out.flush();
    }
    // Standard output whose reader has left still lets the files asked for
    // be written whole; its failure is told after them.
    if (!written && !(outputs.toStandardOutput(0) && !further.empty())) {
        outputs.abandon();
        return tellWriteFailure(names[0], status);
    }
    for (std::size_t k = 0; k < further.size(); ++k) {
        OutputStream out(outputs.stream(k + 1));
        if (!further[k].write(out) || !out.flush()) {
            outputs.abandon();
            return tellWriteFailure(names[k + 1], status);
        }
    }
    if (std::optional<OutputFailure> failure = outputs.commit())
        return tellWriteFailure(names[failure->at], status, failure->keptAt);
    if (!written) return tellWriteFailure(names[0], status);
    return job.tell();
}

// Every job plor does, by the option that asks for it.
struct JobRow {
    Job job;
    int (*run)(const Command& command, StatusStream& status);
};

constexpr JobRow Jobs[] = {
    {Job::Report, runSequence<ReportJob>},   {Job::Record, runSequence<RecordJob>}, {Job::Grade, runSequence<GradeJob>},
    {Job::Compose, runSequence<ComposeJob>}, {Job::Decode, runSequence<DecodeJob>},
};

}  // namespace

// A job that cannot get the memory it needs, or meets any other exception,
// ends here, with its output abandoned on the way.
int runJob(const Command& command, StatusStream& status) {
    try {
        for (const JobRow& row : Jobs)
            if (row.job == command.job) return row.run(command, status);
    } catch (const std::bad_alloc&) {
        return status.tellFailure(status::FinishRun, nullptr, status::OutOfMemory);
    } catch (const std::exception&) {
        return status.tellFailure(status::FinishRun, nullptr, status::InternalError);
    }
    return status::Failure;
}

}  // namespace plor
