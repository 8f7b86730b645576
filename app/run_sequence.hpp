// The run sequence that every job follows, and what the jobs share in it.
//
// A job is a class with four steps, which the sequence calls in this order:
//
//   open     opens the job's inputs (a text, copies) into the run's Inputs;
//   prepare  reads what must be read whole and makes every check that can
//            fail before an output is opened, so that a refused text never
//            empties or replaces an output;
//   write    writes the output to the stream it is handed;
//   tell     tells the outcome on the status stream.
//
// Each step that fails tells why itself and returns the exit status. The
// sequence owns the standard streams and the destination: after open it
// checks that notes have a standard error of their own and that no stream is
// read as two texts; it moves the status messages to standard error when the
// output is standard output; it opens the output only after prepare, never
// over an input (nor, with notes, over standard error's file); and it ends
// the output, a file replacing an old one only when complete, or abandons
// it when the write step fails, telling which.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "app/command_line.hpp"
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
    /// opened.
    std::FILE* open(const char* name, const char* what);
    const std::vector<std::FILE*>& files() const { return files_; }
    /// The name of files()[at], as typed, and what opening it is called.
    const char* name(std::size_t at) const { return names_[at]; }
    const char* what(std::size_t at) const { return whats_[at]; }

private:
    std::vector<std::FILE*> files_;
    std::vector<const char*> names_;
    std::vector<const char*> whats_;
};

/// How reading a whole text went: to its end, cut short by a read error,
/// or stopped because it holds more sent characters than its job can take,
/// or more bytes than any text plor holds.
enum class TextEnd { Read, ReadFailed, TooLong, TooLarge };

/// The most bytes of a text that is held whole, sent or not: a stream of
/// bytes that are never sent, such as /dev/zero, would otherwise be read for
/// ever.
inline constexpr std::uint64_t MaxBytesOfAHeldText = std::uint64_t{256} << 20;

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

/// Writes a job's further output `name` (a composed exam's quiz) as the
/// sequence writes the first: "-" or standard output's own file is standard
/// output, it is never written over one of `inputs`, and a failure to open
/// or write it is told on `status`. `write` writes it, and answers false
/// once the output takes no more.
[[nodiscard]] Failed writeFurtherOutput(const char* name, OutputKind kind, const Inputs& inputs,
                                        status::StatusStream& status,
                                        const std::function<bool(OutputStream&)>& write);

/// What every job's steps start from: the command it runs, the status stream
/// it tells on, and whether every note on its texts was written.
class JobSteps {
public:
    JobSteps(const Command& command, status::StatusStream& status)
        : command_(command), status_(status) {}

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
/// or by an input that could not be read, which the job's tellReadFailure
/// then tells.
enum class WriteEnd { Written, OutputFailed, ReadFailed };

}  // namespace plor
