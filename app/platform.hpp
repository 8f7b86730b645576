// What plor needs from the system beyond standard C: standard streams that
// are open, inputs that are known to be files, the user's console apart
// from standard output, streams told apart by the file behind them, and the
// one output file that app/output_set.hpp gathers into the run's outputs.
// This header is the same on every system; platform_posix.cpp and
// platform_windows.cpp hold what each system does, and are the only
// system-specific code.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace plor {

/// Puts the null device on each of the descriptors 0, 1 and 2 that is
/// closed, so that no file plor opens later gets a standard stream's number
/// (and with it the status messages or the notes). Called first in main.
/// False when a closed one could not be filled: nothing is safe to open then.
[[nodiscard]] bool guardStandardStreams();

/// Has each large block the memory allocator gives plor be given back to the
/// system when it is freed, so that the grading's large tables, freed in
/// another order than taken, do not hold the heap at half again what is in
/// use. Called first in main.
void settleLargeBlocks();

/// Whether `stream` (stdin, stdout or stderr) was closed when
/// guardStandardStreams ran: it reads or writes the null device now, which
/// holds no text and keeps nothing written. openInput("-") and
/// the outputs refuse such a stream; notes on a standard error that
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

/// Whether two names typed for files are one name as the system reads
/// names: the same bytes, and on Windows also the same letters in another
/// case ("NUL" and "nul"). For devices, which are never compared as files.
[[nodiscard]] bool sameName(const char* a, const char* b);

/// Whether `stream` reads or writes a file on a disk, which a second opening
/// reads again from its start (unlike a pipe, which it would find drained).
[[nodiscard]] bool isDiskFile(std::FILE* stream);

/// Opens the text `name` for reading in binary mode; "-" is standard input.
/// Null when it cannot be opened or is a directory, which opens like a file
/// on some systems but has no text to read, for "-" when standard input
/// was closed at start, and for a name that leads to a standard stream
/// closed at start (/dev/stdin), which is refused as "-" is. errno tells why.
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

/// Makes standard output ready for `kind`.
void prepareStandardOutput(OutputKind kind);

/// What a file is, for telling whether two names or streams lead to one
/// file: an open file's identity, or for a file not made yet the folder it
/// would be made in and its name there. Devices are never one file with
/// anything.
struct FileIdentity {
    enum Kind { None, Device, File, NotYetMade } kind = None;
#ifdef _WIN32
    unsigned long long volume = 0;
    unsigned char id[16] = {};
    std::string path;  // for NotYetMade: the full path, compared without case
#else
    struct stat info {};
    std::string leaf;  // for NotYetMade: the name in the folder `info` is
#endif
};

/// The identity of the file behind an open stream; kind None when it
/// cannot be told.
FileIdentity identityOf(std::FILE* stream);

/// Whether `a` and `b` are one file (or one file still to be made). When
/// either is None: true, so that what cannot be told apart is refused.
[[nodiscard]] bool sameFile(const FileIdentity& a, const FileIdentity& b);

/// One output file of a run, in three steps that let the run compare it with
/// everything else before anything changes, and replace it only together
/// with the run's other outputs.
///
/// find looks the name up, changing nothing: an existing file is opened for
/// writing (the kernel follows its links; a named pipe waits for its reader),
/// a name not there yet has its folder found. open then makes the output
/// writable: an existing regular file (the target of its links, which stay
/// links) gets a new file beside it, created with mode 0600 and given the
/// old file's owner and mode (a file not there yet, 0666 less the umask);
/// finish flushes and closes it, and publish renames it over the old file.
/// A file with other hard links gets a new file too, but publish copies it
/// into the old file, whose inode its links share (prepare first reserves
/// the room for that). Nothing is synced: as for gzip and sed -i, surviving
/// a crash of the system is the system's part (ext4 and btrfs flush a file
/// renamed over another), and a sync would double the time a recording
/// takes. Until publish the old file is untouched, and abandon, the
/// destructor, or a terminating signal (on Windows, Ctrl-C or closing the
/// console) removes the new file. A device, a named pipe, a file in a
/// folder where no new file can be made, and a file that a new one cannot
/// stand for (one whose owner plor cannot give a new file, one whose path
/// cannot be found from what was opened) are emptied at open and written in
/// place; a file that the rename cannot replace (a bind-mounted file) is
/// copied into at publish from the finished new file.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { abandon(); }

    /// False, with errno, when `name` can be no output: a folder, a name in
    /// a folder that is not there, a file plor may not write.
    [[nodiscard]] bool find(const char* name);
    /// What find found.
    const FileIdentity& identity() const { return identity_; }
    /// Whether find found a standard stream closed at start (/dev/stderr
    /// with standard error closed), which holds the null device.
    bool isClosedStream() const { return closedStream_; }

    /// Makes the output writable for `kind`; false, with errno, when it
    /// cannot be.
    [[nodiscard]] bool open(OutputKind kind);
    /// Where the output is written; null before open and after finish.
    std::FILE* stream() const { return stream_; }
    /// Whether the output is a new file that publish renames over the name.
    bool replaces() const { return slot_ >= 0; }

    /// Flushes and closes the stream; false when anything written was lost.
    [[nodiscard]] bool finish();
    /// Whether publish copies the finished file into the old one, which
    /// keeps its other hard links, rather than renaming it.
    bool copiesBack() const { return copiesBack_ && replaces(); }
    /// For a finished output that copiesBack: reserves the room the copy
    /// takes, changing nothing else. False (errno set) when the disk or the
    /// quota has not the room; the old file is as it was then.
    [[nodiscard]] bool prepare();
    /// Puts the finished new file in the old one's place. False (errno
    /// set) when that failed; the new file is removed then.
    [[nodiscard]] bool publish();
    /// Closes the stream and removes the new file, leaving the name as it
    /// was (an output written in place keeps what reached it).
    void abandon();
    /// After a copy into the old file that failed part-way: the new file,
    /// kept with the whole output. Empty otherwise.
    const std::string& keptAt() const { return kept_; }

private:
    bool openInPlace(OutputKind kind);
    bool makeNewFile(OutputKind kind);
    bool copyIntoPlace();
    void forget();

    FileIdentity identity_;
    bool closedStream_ = false;
    std::FILE* stream_ = nullptr;
    std::string name_;    // as typed
    std::string target_;  // the file the output is for, its links followed
    std::string made_;    // the new file while it is written; empty in place
    std::string kept_;    // the new file kept after a failed copy into place
    int slot_ = -1;       // the new file's place among those a signal removes
#ifdef _WIN32
    void* found_ = nullptr;  // the existing file's handle, from find to open
#else
    int found_ = -1;   // the existing file's descriptor, from find to open
#endif
    unsigned int mode_ = 0;  // the old file's mode, for the new file
    bool existed_ = false;
    bool copiesBack_ = false;  // other hard links share the old file
};

/// From now on a pipe whose reader has gone, and a file past the size the
/// process may write (ulimit -f), make writes fail, to be told like a full
/// disk, instead of ending the process at once without a word.
void treatWriteSignalsAsFailures();

}  // namespace plor
