// The run sequence, and the table of jobs that follow it.
#include "app/run_sequence.hpp"

#include "app/compose_job.hpp"
#include "app/grade_job.hpp"
#include "app/record_job.hpp"
#include "app/report_job.hpp"

namespace plor {

Inputs::~Inputs() {
    for (std::FILE* file : files_) std::fclose(file);
}

std::FILE* Inputs::open(const char* name) {
    std::FILE* file = openInput(name);
    if (file != nullptr) files_.push_back(file);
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

std::FILE* openDestinationStream(const Destination& to, OutputKind kind, const Inputs& inputs) {
    if (to.name == nullptr) return openConsole();
    if (to.standardOutput) return useStandardOutput(kind, inputs.files());
    treatBrokenPipeAsWriteFailure();
    return openOutputFile(to.name, kind, inputs.files());
}

// The output gets whole blocks from its OutputStream; a second buffer in
// the C library would only cut them into smaller writes.
std::FILE* openDestination(const Destination& to, OutputKind kind, const Inputs& inputs) {
    std::FILE* out = openDestinationStream(to, kind, inputs);
    if (out != nullptr) std::setvbuf(out, nullptr, _IONBF, 0);
    return out;
}

int tellOpenFailure(const Destination& to, StatusStream& status) {
    return to.name != nullptr ? status.tellFailure(status::OpenOutput, to.name)
                              : status.tellFailure(status::OpenConsole);
}

int tellWriteFailure(const Destination& to, StatusStream& status) {
    return to.name != nullptr ? status.tellFailure(status::WriteOutput, to.name)
                              : status.tellFailure(status::WriteConsole);
}

// Everything written must have reached the file: the buffer, the stream's
// own buffer and the close. glibc's fclose can succeed after a failed flush,
// so the stream's error state is read first.
bool closeOutput(OutputStream& out, std::FILE* file) {
    bool written = out.flush() && std::fflush(file) == 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

template <class JobSteps>
int runSequence(const Command& command, StatusStream& status) {
    const Destination to = chooseDestination(command, status);
    JobSteps job(command, status);
    Inputs inputs;
    if (Failed failed = job.open(inputs)) return *failed;
    if (Failed failed = job.prepare()) return *failed;

    std::FILE* file = openDestination(to, JobSteps::Output, inputs);
    if (file == nullptr) return tellOpenFailure(to, status);
    OutputStream out(file);
    const WriteEnd end = job.write(out);
    const bool written = closeOutput(out, file);
    if (end == WriteEnd::ReadFailed) return job.tellReadFailure();
    if (end == WriteEnd::OutputFailed || !written) return tellWriteFailure(to, status);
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
};

}  // namespace

Failed writeFurtherOutput(const char* name, OutputKind kind, const Inputs& inputs,
                          StatusStream& status, const std::function<bool(OutputStream&)>& write) {
    const Destination to{name, namesStandardOutput(name)};
    std::FILE* file = openDestination(to, kind, inputs);
    if (file == nullptr) return tellOpenFailure(to, status);
    OutputStream out(file);
    const bool took = write(out);
    const bool written = closeOutput(out, file);
    if (!took || !written) return tellWriteFailure(to, status);
    return std::nullopt;
}

int runJob(const Command& command, StatusStream& status) {
    for (const JobRow& row : Jobs)
        if (row.job == command.job) return row.run(command, status);
    return status::Failure;
}

}  // namespace plor
