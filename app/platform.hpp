// The two places where plor needs more from the system than standard C
// gives: the user's console, apart from standard output, and a report file
// that is known not to be the input file.
#pragma once

#include <cstdio>

namespace plor {

/// Opens the user's console for writing in text mode. Null when the process
/// has no console (no controlling terminal), which the caller reports.
std::FILE* openConsole();

/// Opens the report file `name` for writing in text mode, creating it or
/// emptying it, unless it is the very file `input` reads (under this name or
/// any other, through a link or not): then it is left untouched and null is
/// returned, as on any other failure to open it.
std::FILE* openReportFile(const char* name, std::FILE* input);

}  // namespace plor
