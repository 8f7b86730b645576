// plor: checks the text of a Morse code examination. It echoes the text as
// the test sends it, in numbered rows of 25 slots, tells whether every
// required character occurs, and gives the test's length and sending times.
//
// This file is the run sequence; what the report says is built in exam/.
#include <cstdio>

#include "app/platform.hpp"
#include "app/status.hpp"
#include "exam/alphabet.hpp"
#include "exam/listing.hpp"
#include "exam/report_stream.hpp"
#include "exam/summary.hpp"
#include "exam/text_reader.hpp"

namespace {

using namespace plor;

struct CommandLine {
    const char* input = nullptr;
    const char* output = nullptr;  // the report goes to the console when null
};

// A report file is used only with exactly two arguments; with more, the
// report goes to the console and the rest are ignored.
CommandLine readCommandLine(int argc, char* argv[]) {
    CommandLine command;
    if (argc >= 2) command.input = argv[1];
    if (argc == 3) command.output = argv[2];
    return command;
}

// Standard output is closed here so that a message that never arrived, on a
// full disk say, turns the exit status into a failure.
int finish(int exitStatus) {
    bool delivered = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (std::fclose(stdout) != 0) delivered = false;
    return delivered ? exitStatus : status::Failure;
}

int tellUsage() {
    for (const char* line : status::Usage) std::fputs(line, stdout);
    return finish(status::UsageShown);
}

int tellFailure(const char* message, const char* name = nullptr) {
    std::printf(message, name);
    std::fputs(status::AbnormalEnd, stdout);
    return finish(status::Failure);
}

int tellNormalEnd() {
    std::fputs(status::NormalEnd, stdout);
    return finish(status::Success);
}

std::FILE* openReport(const CommandLine& command, std::FILE* input) {
    return command.output ? openReportFile(command.output, input) : openConsole();
}

int tellReportOpenFailure(const CommandLine& command) {
    return command.output ? tellFailure(status::OutputFailure, command.output)
                          : tellFailure(status::ConsoleFailure);
}

// Everything written must have reached the file: the buffer, the stream's
// own buffer and the close. glibc's fclose can succeed after a failed flush,
// so the stream's error state is read first.
bool closeReport(ReportStream& report, std::FILE* reportFile) {
    bool written = report.flush() && std::fflush(reportFile) == 0 && !std::ferror(reportFile);
    return std::fclose(reportFile) == 0 && written;
}

int tellWriteFailure(const CommandLine& command) {
    return command.output ? tellFailure(status::WriteFailure, command.output)
                          : tellFailure(status::ConsoleWriteFailure);
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine command = readCommandLine(argc, argv);
    if (command.input == nullptr) return tellUsage();

    std::FILE* input = openInput(command.input);
    if (input == nullptr) return tellFailure(status::InputFailure, command.input);

    std::FILE* reportFile = openReport(command, input);
    if (reportFile == nullptr) return tellReportOpenFailure(command);

    ReportStream report(reportFile);
    TextReader text(input);
    const ListingResult listing = writeListing(text, report);
    std::fclose(input);
    if (listing.end == ListingEnd::ReadFailed) {
        closeReport(report, reportFile);
        return tellFailure(status::ReadFailure, command.input);
    }

    writeSummary(listing.tallies, listing.slots, report);
    if (!closeReport(report, reportFile)) return tellWriteFailure(command);
    return tellNormalEnd();
}
