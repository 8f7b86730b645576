// What plor needs from the system beyond standard C: inputs that are known
// to be files, the user's console apart from standard output, and output
// files that are known not to be any input. This header and its source are
// the only system-specific code.
#pragma once

#include <cstdio>
#include <vector>

namespace plor {

/// Opens the text `name` for reading in binary mode; "-" is standard input.
/// Null when it cannot be opened or is a directory, which opens like a file
/// on some systems but has no text to read.
std::FILE* openInput(const char* name);

/// Opens the user's console for writing in text mode. Null when the process
/// has no console (no controlling terminal), which the caller reports.
std::FILE* openConsole();

/// A report is text (with the system's line ends); a recording is binary.
enum class OutputKind { Text, Binary };

/// True when the output `name` is "-", or names the very file that standard
/// output writes to (not a device such as a terminal): writing it through a
/// second opening would put the report and the status messages over each
/// other.
bool namesStandardOutput(const char* name);

/// Standard output, made ready for `kind`, unless it is the file one of
/// `inputs` reads: then null, and nothing is written.
std::FILE* useStandardOutput(OutputKind kind, const std::vector<std::FILE*>& inputs);

/// Opens the output file `name`, creating it or emptying it, unless it is
/// the very file one of `inputs` reads (under this name or any other, through
/// a link, a mount or not): then it is left untouched and null is returned,
/// as on any other failure to open it. A device such as /dev/null is never
/// taken for an input.
std::FILE* openOutputFile(const char* name, OutputKind kind, const std::vector<std::FILE*>& inputs);

/// True when standard error is a terminal, where a long job may show how far
/// it has come.
bool standardErrorIsTerminal();

/// From now on a pipe whose reader has gone makes writes fail, to be told
/// like a full disk, instead of ending the process at once.
void treatBrokenPipeAsWriteFailure();

}  // namespace plor
