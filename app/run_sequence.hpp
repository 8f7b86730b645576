// The run sequence that every job follows, and what the jobs share in it.
//
// A job is a class with five steps, which the sequence calls in this order:
//
//   open     opens the job's inputs (a text, copies) into the run's Inputs;
//   prepare  reads what must be read whole and makes every check that can
//            fail before an output is opened, so that a refused text never
//            empties or replaces an output;
//   write    writes the output to the stream it is handed;
//   tellReadFailure, for a job that reads as it writes (the report), tells
//            an input that failed part-way, once the output is abandoned;
//   tell     tells the outcome on the status stream.
//
// A job may declare further outputs (furtherOutputs: a quiz, a sheet, a
// CSV), each with the writer the sequence calls after the write step. Each
// step that fails tells why itself and returns the exit status. The
// sequence owns the standard streams and the outputs, as one OutputSet:
// after open it checks that notes have a standard error of their own and
// that no stream is read as two texts; it moves the status messages to
// standard error when an output is standard output; after prepare it
// compares every output with every input, every other output and the
// standard streams' files, and opens them all; after the writers it
// commits them together, every file replaced or none, or abandons them
// when a writer fails, telling which.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "app/command_line.hpp"
#include "app/output_set.hpp"
#include "app/platform.hpp"
#include "app/status.hpp"
#include "text/output_stream.hpp"
#include "text/text_reader.hpp"
#include "text/unsent_notes.hpp"

namespace plor {

/// Runs the job the command asks for, from its inputs to its outcome.
[[nodiscard]] int runJob(const Command& command, status::StatusStream& status);

/// A failed step: the exit status to end with, once its message is told.
using Failed = std::optional<int>;

/// The files a run reads, each with its name as typed; all are closed when
/// the run ends.
class Inputs {
public:
    Inputs() = default;
    Inputs(const Inputs&) = delete;
    Inputs& operator=(const Inputs&) = delete;
    ~Inputs();

    /// Opens `name`, which a failure names as `what` ("open input file"
    /// or "open copy file"); null (and nothing kept) when it cannot be
    /// opened, with the system's reason in error().
    std::FILE* open(const char* name, const char* what);
    int error() const { return error_; }
    /// Closes `file`, one of files(), keeping what it is, for a file on disk
    /// that is opened again when its turn comes: a session may have more
    /// copies than the system lets one run hold open.
    FileIdentity setAside(std::FILE* file);
    /// What each input is, those set aside too, for the outputs' checks.
    std::vector<FileIdentity> identities() const;
    const std::vector<std::FILE*>& files() const { return files_; }
    /// The name of files()[at], as typed, and what opening it is called.
    const char* name(std::size_t at) const { return names_[at]; }
    const char* what(std::size_t at) const { return whats_[at]; }

private:
    std::vector<std::FILE*> files_;
    std::vector<const char*> names_;
    std::vector<const char*> whats_;
    std::vector<FileIdentity> setAside_;
    int error_ = 0;
};

/// How reading a whole text went: to its end, cut short by a read error,
/// or stopped because it holds more sent characters than its job can take,
/// or more bytes than any text plor holds.
enum class TextEnd { Read, ReadFailed, TooLong, TooLarge };

/// The most bytes of a text that is held whole, sent or not: a stream of
/// bytes that are never sent, such as /dev/zero, would otherwise be read for
/// ever.
inline constexpr std::uint64_t MaxBytesOfAHeldText = std::uint64_t{256} << 20;

namespace status {
inline const std::string TooLargeToHoldText =
    "It is larger than the " + roundedSize(MaxBytesOfAHeldText) + " that plor holds of a text.";
inline const char* const TooLargeToHold = TooLargeToHoldText.c_str();
}  // namespace status

/// Reads the text `name` from `input` to its end into `keep`, which takes it
/// block by block and answers false once it will take no more, which ends
/// the reading at once. With the notes, every block is shown to them; their
/// outcome is kept in `noted`.
template <class Keeper>
TextEnd readWhole(std::FILE* input, const char* name, bool unsent, Keeper& keep, bool& noted) {
    std::optional<UnsentNotes> notes;
    if (unsent) notes.emplace(stderr, name);
    TextReader text(input);
    TextEnd end = TextEnd::Read;
    std::uint64_t bytes = 0;
    while (std::size_t got = text.readBlock()) {
        if (notes) notes->see(text.block(), got);
        if (!keep.add(text.block(), got)) {
            end = TextEnd::TooLong;
            break;
        }
        bytes += got;
        if (bytes > MaxBytesOfAHeldText) {
            end = TextEnd::TooLarge;
            break;
        }
    }
    if (end == TextEnd::Read && text.failed()) end = TextEnd::ReadFailed;
    noted = (!notes || notes->finish()) && noted;
    return end;
}

/// An output a job writes beside its own: its name as typed, its kind,
/// what a failure to open or write it is called, whether "-" or standard
/// output's own file makes it standard output, and its writer, which the
/// sequence calls once the job's write step is done and which answers false
/// once the output takes no more.
struct FurtherOutput {
    const char* name;
    OutputKind kind;
    const char* openWhat;
    const char* writeWhat;
    bool mayBeStandardOutput;
    std::function<bool(OutputStream&)> write;
};

/// What every job's steps start from: the command it runs, the status stream
/// it tells on, and whether every note on its texts was written.
class JobSteps {
public:
    JobSteps(const Command& command, status::StatusStream& status) : command_(command), status_(status) {}

    /// The outputs a job writes beside its own: none, unless it says so.
    std::vector<FurtherOutput> furtherOutputs() { return {}; }
    /// Whether the write step reads an input (the report's listing), so
    /// that it may end in WriteEnd::ReadFailed, which tellReadFailure tells.
    static constexpr bool ReadsAsItWrites = false;

protected:
    /// The end of a job whose output was written in full: normal, unless a
    /// note on one of its texts could not be written.
    [[nodiscard]] int tellNormalEnd() {
        if (!noted_) return status_.tellFailure(status::WriteNotes);
        return status_.tellNormalEnd();
    }

    const Command& command_;
    status::StatusStream& status_;
    bool noted_ = true;
};

/// What became of a job's write step: written (whether the output took it
/// all is for its close to tell), cut short by an output that took no more,
/// or, for a job that reads as it writes, by an input that could not be
/// read, which the job's tellReadFailure then tells.
enum class WriteEnd { Written, OutputFailed, ReadFailed };

}  // namespace plor
