// Every message plor writes to standard output, and the exit status that
// goes with each outcome. Messages that name a file take it as a "%s"
// argument, exactly as the user typed it.
#pragma once

namespace plor::status {

inline constexpr const char* Usage[] = {
    "\nusage:\n    plor input-filename [output-filename]\n",
    "\n   if output-filename is omitted display appears \n",
    "   on the screen.\n\n",
};

inline constexpr const char* InputFailure = "\nUnable to open input file, \"%s\"!\n\n";
inline constexpr const char* OutputFailure = "\nUnable to open output file, \"%s\"!\n\n";
inline constexpr const char* ConsoleFailure = "\nUnable to open console for output!\n\n";
inline constexpr const char* ReadFailure = "\nUnable to read input file, \"%s\"!\n\n";
inline constexpr const char* WriteFailure = "\nUnable to write output file, \"%s\"!\n\n";
inline constexpr const char* ConsoleWriteFailure = "\nUnable to write to console!\n\n";

inline constexpr const char* AbnormalEnd = "zelk:  abnormal termination.\n";
inline constexpr const char* NormalEnd = "\n\nzelk:  normal termination.\n";

enum ExitStatus : int {
    Success = 0,
    Failure = 1,  // also when a status message itself could not be written
    UsageShown = 2,
};

}  // namespace plor::status
