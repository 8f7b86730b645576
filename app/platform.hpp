// What plor needs from the system beyond standard C: standard streams that
// are open, inputs that are known to be files, the user's console apart
// from standard output, streams told apart by the file behind them, and
// output files that are known not to be any input and that replace an
// existing file only once they are complete. This header and its source
// are the only system-specific code.
#pragma once

#include <cstdio>
#include <vector>
#include <string>

namespace plor {

/// Puts the null device on each of the descriptors 0, 1 and 2 that is
/// closed, so that no file plor opens later gets a standard stream's number
/// (and with it the status messages or the notes). Called first in main.
/// False when a closed one could not be filled: nothing is safe to open then.
[[nodiscard]] bool guardStandardStreams();

/// Whether `stream` (stdin, stdout or stderr) was closed when
/// guardStandardStreams ran: it reads or writes the null device now, which
/// holds no text and keeps nothing written. openInput("-") and
/// useStandardOutput refuse such a stream; notes on a standard error that
/// was closed are lost, which the run sequence may tell by the exit status.
[[nodiscard]] bool wasClosedAtStart(std::FILE* stream);

/// Whether the open streams `a` and `b` read or write the same file, or the
/// same pipe. A character device (a terminal, the null device) is never the
/// same file as anything. When either cannot be identified: true.
[[nodiscard]] bool sharesFile(std::FILE* a, std::FILE* b);

/// Whether `stream` is a terminal (on Windows, a console), which must not
/// get binary output.
[[nodiscard]] bool isTerminal(std::FILE* stream);

/// Whether a file operand names standard input or output: "-".
inline bool isStandardStream(const char* name) { return name[0] == '-' && name[1] == '\0'; }

/// Whether `stream` reads or writes a file on a disk, which a second opening
/// reads again from its start (unlike a pipe, which it would find drained).
[[nodiscard]] bool isDiskFile(std::FILE* stream);

/// Opens the text `name` for reading in binary mode; "-" is standard input.
/// Null when it cannot be opened or is a directory, which opens like a file
/// on some systems but has no text to read, and for "-" when standard input
/// was closed at start.
std::FILE* openInput(const char* name);

/// Opens the user's console for writing in text mode. Null when the process
/// has no console (no controlling terminal), which the caller reports.
std::FILE* openConsole();

/// A report is text (with the system's line ends); a recording is binary;
/// a composed exam is plain text with line feeds on every system, written
/// as binary so that a seed gives the same bytes everywhere, and shown on a
/// terminal like any text.
enum class OutputKind { Text, Binary, PlainText };

/// True when the output `name` is "-", or names the very file that standard
/// output writes to (not a device such as a terminal): writing it through a
/// second opening would put the report and the status messages over each
/// other.
bool namesStandardOutput(const char* name);

/// Standard output, made ready for `kind`, unless it is the file one of
/// `inputs` reads, or was closed at start: then null, and nothing is written.
std::FILE* useStandardOutput(OutputKind kind, const std::vector<std::FILE*>& inputs);

/// Opens the output file `name`, creating it or emptying it, unless it is
/// the very file one of `inputs` reads (under this name or any other, through
/// a link, a mount or not): then it is left untouched and null is returned,
/// as on any other failure to open it. A device such as /dev/null is never
/// taken for an input.
std::FILE* openOutputFile(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs);

/// An output file that replaces an existing file only when it is complete.
/// A regular file (or the target of a symbolic link to one, which stays a
/// link) is written as a new file in the same folder, which commit renames
/// over it with the old file's mode; until then the old file is untouched,
/// and abandon, a failed commit, the destructor, or SIGINT, SIGTERM or
/// SIGHUP (on Windows, Ctrl-C or closing the console) removes the new file.
/// A device, a named pipe, a file in a folder where no new file can be
/// made, and a file that a new one cannot stand for (one plor may not
/// write, one with other hard links, one whose owner plor cannot give a new
/// file) are written in place, as openOutputFile does. One at a time.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { abandon(); }

    /// Opens the output `name` for `kind`, unless it is the very file one
    /// of `inputs` reads (under this name or any other): then, as on any
    /// failure, false, and nothing is created or changed. Standard error
    /// may be among `inputs`, to refuse an output that it writes to.
    [[nodiscard]] bool open(const char* name, OutputKind kind,
                            const std::vector<std::FILE*>& inputs);

    /// Where the output is written; null before open and after the end.
    std::FILE* stream() const { return stream_; }

    /// Whether the output is a new file that commit renames over the name.
    bool replaces() const { return !unfinished_.empty(); }

    /// Whether `other` reads or writes the file that this output replaces
    /// or writes in place, as sharesFile tells it.
    [[nodiscard]] bool shares(std::FILE* other) const;

    /// Ends the output: flushes the stream, syncs and closes it, and renames
    /// the new file over the name. False when any of it failed; then the new
    /// file is removed and the name is left as it was.
    [[nodiscard]] bool commit();

    /// Closes the stream and removes the new file, leaving the name as it
    /// was (an output written in place keeps what reached it).
    void abandon();

private:
    bool openInPlace(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs);

    std::FILE* stream_ = nullptr;
    std::string target_;      // the file the output is for, links followed
    std::string unfinished_;  // the new file while it is written; empty in place
};

/// From now on a pipe whose reader has gone makes writes fail, to be told
/// like a full disk, instead of ending the process at once.
void treatBrokenPipeAsWriteFailure();

}  // namespace plor
