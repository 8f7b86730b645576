// plor: checks, records and grades the texts of Morse code examinations.
// It echoes a text as the test sends it, in numbered rows of 25 slots, tells
// whether every required character occurs and gives the test's length and
// sending times; it records the text as Morse code audio; and it grades a
// candidate's copy against it.
//
// This file is the run sequence of each job; what they write is built in
// exam/, record/ and grade/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/command_line.hpp"
#include "app/platform.hpp"
#include "app/status.hpp"
#include "exam/listing.hpp"
#include "text/output_stream.hpp"
#include "exam/summary.hpp"
#include "text/text_reader.hpp"
#include "text/unsent_notes.hpp"
#include "grade/grading.hpp"
#include "grade/grading_report.hpp"
#include "text/sent_text.hpp"
#include "record/recording.hpp"

namespace {

using namespace plor;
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
    // An output file only with exactly two files named; with more, the
    // report goes to the console and the rest are ignored.
    if (command.files.size() != 2) return to;
    to.name = command.files[1];
    to.standardOutput = namesStandardOutput(to.name);
    if (to.standardOutput) status.moveTo(stderr);
    return to;
}

std::FILE* openDestinationStream(const Destination& to, OutputKind kind,
                                 std::initializer_list<std::FILE*> inputs) {
    if (to.name == nullptr) return openConsole();
    if (to.standardOutput) return useStandardOutput(kind, inputs);
    treatBrokenPipeAsWriteFailure();
    return openOutputFile(to.name, kind, inputs);
}

// The output gets whole blocks from its OutputStream; a second buffer in
// the C library would only cut them into smaller writes.
std::FILE* openDestination(const Destination& to, OutputKind kind,
                           std::initializer_list<std::FILE*> inputs) {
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

// The notes on unsent characters of one text, when the user asked for them.
std::optional<UnsentNotes> notesOn(const Command& command, const char* name) {
    if (!command.unsent) return std::nullopt;
    return std::optional<UnsentNotes>(std::in_place, stderr, name);
}

UnsentNotes* orNull(std::optional<UnsentNotes>& notes) { return notes ? &*notes : nullptr; }

bool finishNotes(std::optional<UnsentNotes>& notes) { return !notes || notes->finish(); }

// How reading a whole text went: whether it was read to its end, and
// whether the notes on it, if the user asked for them, were all written.
struct WholeText {
    bool read;
    bool noted;
};

// Reads the text `name` from `input` into `keep`, which takes it block by
// block, with the notes on its unsent characters when the user asked.
template <class Keeper>
WholeText readWhole(std::FILE* input, const char* name, const Command& command, Keeper& keep) {
    auto notes = notesOn(command, name);
    TextReader text(input);
    while (std::size_t got = text.readBlock()) {
        keep.add(text.block(), got);
        if (notes) notes->see(text.block(), got);
    }
    bool read = !text.failed();
    return {read, finishNotes(notes)};
}

int runReport(const Command& command, StatusStream& status) {
    const char* inputName = command.files[0];
    Destination to = chooseDestination(command, status);
    std::FILE* input = openInput(inputName);
    if (input == nullptr) return status.tellFailure(status::OpenInput, inputName);
    std::FILE* out = openDestination(to, OutputKind::Text, {input});
    if (out == nullptr) return tellOpenFailure(to, status);

    OutputStream report(out);
    TextReader text(input);
    auto notes = notesOn(command, inputName);
    const ListingResult listing = writeListing(text, report, orNull(notes));
    std::fclose(input);
    bool noted = finishNotes(notes);
    if (listing.end == ListingEnd::ReadFailed) {
        closeOutput(report, out);
        return status.tellFailure(status::ReadInput, inputName);
    }

    writeSummary(listing.tallies, listing.slots, report);
    if (!closeOutput(report, out)) return tellWriteFailure(to, status);
    int exitStatus = status.tellNormalEnd();
    return noted ? exitStatus : status::Failure;
}

// A recording's text: its sent characters, and the count of those it does
// not send, for the line that tells it when no notes do.
struct RecordedText {
    explicit RecordedText(bool countUnsent) : counting(countUnsent) {}
    void add(const unsigned char* bytes, std::size_t size) {
        static_cast<void>(sent.add(bytes, size));  // a text too long is refused after reading
        if (counting) unsent.see(bytes, size);
    }
    // A prosign's brackets are not sent, but they are markup, not mistakes.
    std::uint64_t unsentCount() {
        static_cast<void>(unsent.finish());
        return unsent.count() - 2 * std::uint64_t{sent.prosigns()};
    }

    bool counting;
    SentText sent{MostRecordedCharacters};
    UnsentNotes unsent{nullptr, ""};
};

int runRecord(const Command& command, StatusStream& status) {
    const char* inputName = command.files[0];
    const AudioFormat format = chosenFormat(command.record, command.files[1]);
    if (!encoderLoads(format)) return status.tellFormatUnavailable(formatTitle(format), formatBuilt(format));
    Destination to = chooseDestination(command, status);
    std::FILE* input = openInput(inputName);
    if (input == nullptr) return status.tellFailure(status::OpenInput, inputName);

    // The header holds the length of the audio, so the whole text is read
    // (and kept as its sent characters) before anything is written.
    RecordedText recorded(!command.unsent);
    const WholeText text = readWhole(input, inputName, command, recorded);
    if (!text.read) return status.tellFailure(status::ReadInput, inputName);
    const SentText& sent = recorded.sent;
    switch (checkRecording(sent, command.record, format)) {
    case RecordCheck::Fits: break;
    case RecordCheck::PastWaveLimit:
        return status.tellFailure(status::RecordInput, inputName, status::PastWaveLimit);
    case RecordCheck::TooManyCharacters:
        return status.tellFailure(status::RecordInput, inputName, status::TooManyToRecord);
    }
    std::FILE* out = openDestination(to, OutputKind::Binary, {input});
    std::fclose(input);
    if (out == nullptr) return tellOpenFailure(to, status);

    OutputStream audio(out);
    const AudioTags tags{titleOfText(inputName), commentOfSettings(command.record)};
    const bool written = writeRecording(sent, command.record, format, tags, audio);
    if (!closeOutput(audio, out) || !written) return tellWriteFailure(to, status);
    if (recorded.counting) status.tellUnsentCount(recorded.unsentCount(), inputName);
    const Speed speed = command.record.speed;
    int exitStatus =
        status.tellRecordingLength(sendingMinutes(sent, command.record), speed.overall, speed.character);
    return text.noted ? exitStatus : status::Failure;
}

int runGrade(const Command& command, StatusStream& status) {
    const char* inputName = command.files[0];
    Destination to = chooseDestination(command, status);
    std::FILE* input = openInput(inputName);
    if (input == nullptr) return status.tellFailure(status::OpenInput, inputName);
    std::FILE* copy = openInput(command.copy);
    if (copy == nullptr) return status.tellFailure(status::OpenCopy, command.copy);

    SentText test(MostGradedCharacters), copied(MostGradedCharacters);
    const WholeText testText = readWhole(input, inputName, command, test);
    if (!testText.read) return status.tellFailure(status::ReadInput, inputName);
    const WholeText copyText = readWhole(copy, command.copy, command, copied);
    if (!copyText.read) return status.tellFailure(status::ReadCopy, command.copy);
    if (test.tooLong())
        return status.tellFailure(status::GradeInput, inputName, status::TooManyToGrade);
    if (copied.tooLong())
        return status.tellFailure(status::GradeCopy, command.copy, status::TooManyToGrade);
    std::FILE* out = openDestination(to, OutputKind::Text, {input, copy});
    std::fclose(input);
    std::fclose(copy);
    if (out == nullptr) return tellOpenFailure(to, status);

    OutputStream report(out);
    writeGradingReport(test, copied, gradeCopy(test, copied), report);
    if (!closeOutput(report, out)) return tellWriteFailure(to, status);
    int exitStatus = status.tellNormalEnd();
    return testText.noted && copyText.noted ? exitStatus : status::Failure;
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = readCommandLine(argc, argv);
    StatusStream status;
    switch (line.reading) {
    case Reading::NoArgument: return status.tellUsage();
    case Reading::Help: return status.tellHelp();
    case Reading::Version: return status.tellVersion();
    case Reading::Error: return status.tellUsage(line.error.c_str());
    case Reading::Run: break;
    }
    switch (line.command.job) {
    case Job::Report: return runReport(line.command, status);
    case Job::Record: return runRecord(line.command, status);
    case Job::Grade: return runGrade(line.command, status);
    }
    return status::Failure;
}
