// The run sequence, and the table of jobs that follow it.
#include "app/run_sequence.hpp"

#include "app/compose_job.hpp"
#include "app/decode_job.hpp"
#include "app/grade_job.hpp"
#include "app/record_job.hpp"
#include "app/report_job.hpp"

#include <exception>
#include <new>

namespace plor {

Inputs::~Inputs() {
    for (std::FILE* file : files_) std::fclose(file);
}

std::FILE* Inputs::open(const char* name, const char* what) {
    std::FILE* file = openInput(name);
    if (file == nullptr) return nullptr;
    files_.push_back(file);
    names_.push_back(name);
    whats_.push_back(what);
    return file;
}

namespace {

using status::StatusStream;

// Where the output of a job goes: a named file, standard output, or the
// console. With the output on standard output, the status messages move to
// standard error before anything is written, so that the two never mix.
struct Destination {
    const char* name = nullptr;  // as typed; null for the console
    bool standardOutput = false;
};

Destination chooseDestination(const Command& command, StatusStream& status) {
    Destination to;
    to.name = command.output;
    if (to.name == nullptr) return to;
    to.standardOutput = namesStandardOutput(to.name);
    if (to.standardOutput) status.moveTo(stderr);
    return to;
}

int tellOpenFailure(const Destination& to, StatusStream& status) {
    return to.name != nullptr ? status.tellFailure(status::OpenOutput, to.name)
                              : status.tellFailure(status::OpenConsole);
}

int tellWriteFailure(const Destination& to, StatusStream& status) {
    return to.name != nullptr ? status.tellFailure(status::WriteOutput, to.name)
                              : status.tellFailure(status::WriteConsole);
}

// The output of a run, wherever it goes: a file that replaces an existing
// file only once it is complete, standard output, or the console. It is
// never one of the inputs, nor, with notes, the file standard error writes
// them to.
class Output {
public:
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    Output() = default;
    ~Output() { abandon(); }

    bool open(const Destination& to, OutputKind kind, std::vector<std::FILE*> guarded) {
        if (to.name == nullptr) {
            stream_ = openConsole();
        } else if (to.standardOutput) {
            stream_ = useStandardOutput(kind, guarded);
        } else {
            treatBrokenPipeAsWriteFailure();
            if (file_.open(to.name, kind, guarded)) stream_ = file_.stream();
        }
        // The output gets whole blocks from its OutputStream; a second buffer
        // in the C library would only cut them into smaller writes.
        if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
        return stream_ != nullptr;
    }

    std::FILE* stream() const { return stream_; }

    // Everything written must have reached the file: the buffer, the
    // stream's own buffer and the close. glibc's fclose can succeed after a
    // failed flush, so the stream's error state is read first.
    [[nodiscard]] bool finish(OutputStream& out) {
        const bool flushed = out.flush();
        if (file_.stream() != nullptr) {
            stream_ = nullptr;
            if (!flushed) {
                file_.abandon();
                return false;
            }
            return file_.commit();
        }
        const bool written = flushed && std::fflush(stream_) == 0 && !std::ferror(stream_);
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return written && closed;
    }

    /// Ends an output that must not stand: a new file is removed and an
    /// existing file left as it was.
    void abandon() {
        if (file_.stream() != nullptr) file_.abandon();
        else if (stream_ != nullptr) std::fclose(stream_);
        stream_ = nullptr;
    }

private:
    OutputFile file_;
    std::FILE* stream_ = nullptr;
};

// What must hold of the standard streams before a job reads or writes: notes
// asked for have a standard error to go to, one that is none of the texts;
// and no stream is read as two texts (a pipe read for the test has nothing
// left for the copy).
Failed checkStreams(const Command& command, const Inputs& inputs, StatusStream& status) {
    const std::vector<std::FILE*>& files = inputs.files();
    if (command.unsent) {
        if (wasClosedAtStart(stderr)) return status.tellFailure(status::WriteNotes);
        for (std::size_t at = 0; at < files.size(); ++at)
            if (sharesFile(stderr, files[at]))
                return status.tellFailure(status::WriteNotesOver, inputs.name(at));
    }
    for (std::size_t first = 0; first < files.size(); ++first)
        for (std::size_t second = first + 1; second < files.size(); ++second)
            if (!isDiskFile(files[first]) && sharesFile(files[first], files[second]))
                return status.tellFailure(inputs.what(second), inputs.name(second), status::ReadTwice);
    return std::nullopt;
}

template <class Steps>
int runSequence(const Command& command, StatusStream& status) {
    const Destination to = chooseDestination(command, status);
    Steps job(command, status);
    Inputs inputs;
    if (Failed failed = job.open(inputs)) return *failed;
    if (Failed failed = checkStreams(command, inputs, status)) return *failed;
    if (Failed failed = job.prepare()) return *failed;

    std::vector<std::FILE*> guarded = inputs.files();
    if (command.unsent) guarded.push_back(stderr);
    Output output;
    if (!output.open(to, Steps::Output, guarded)) return tellOpenFailure(to, status);
    if (Steps::Output == OutputKind::Binary && isTerminal(output.stream())) {
        output.abandon();
        return status.tellFailure(status::WriteOutput, to.name, status::NotToATerminal);
    }
    OutputStream out(output.stream());
    const WriteEnd end = job.write(out);
    if (end == WriteEnd::ReadFailed) {
        output.abandon();
        return job.tellReadFailure();
    }
    const bool written = end == WriteEnd::Written && output.finish(out);
    if (!written) return tellWriteFailure(to, status);
    return job.tell();
}

// Every job plor does, by the option that asks for it.
struct JobRow {
    Job job;
    int (*run)(const Command& command, StatusStream& status);
};

constexpr JobRow Jobs[] = {
    {Job::Report, runSequence<ReportJob>},
    {Job::Record, runSequence<RecordJob>},
    {Job::Grade, runSequence<GradeJob>},
    {Job::Compose, runSequence<ComposeJob>},
    {Job::Decode, runSequence<DecodeJob>},
};

}  // namespace

Failed writeFurtherOutput(const char* name, OutputKind kind, const Inputs& inputs,
                          StatusStream& status, const std::function<bool(OutputStream&)>& write) {
    const Destination to{name, namesStandardOutput(name)};
    Output output;
    if (!output.open(to, kind, inputs.files())) return tellOpenFailure(to, status);
    OutputStream out(output.stream());
    // An output that took less than all is abandoned as it goes out of scope.
    if (!write(out) || !output.finish(out)) return tellWriteFailure(to, status);
    return std::nullopt;
}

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
