// What plor needs from the system beyond standard C: an input that is known
// to be a file, the user's console apart from standard output, and a report
// file that is known not to be the input file. This header and its source
// are the only system-specific code.
#pragma once

#include <cstdio>

namespace plor {

/// Opens the exam text `name` for reading in binary mode. Null when it cannot
/// be opened or is a directory, which opens like a file on some systems but
/// has no text to read.
std::FILE* openInput(const char* name);

/// Opens the user's console for writing in text mode. Null when the process
/// has no console (no controlling terminal), which the caller reports.
std::FILE* openConsole();

/// Opens the report file `name` for writing in text mode, creating it or
/// emptying it, unless it is the very file `input` reads (under this name or
/// any other, through a link or not): then it is left untouched and null is
/// returned, as on any other failure to open it.
std::FILE* openReportFile(const char* name, std::FILE* input);

}  // namespace plor
