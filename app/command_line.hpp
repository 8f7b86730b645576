// The command line: options in the manner of getopt_long, then the files.
//
//   plor [OPTION]... INPUT [OUTPUT]
//
// Options come before the files; `--` ends them, and a lone `-` is a file
// (standard input or output). Every option is one row of the table in
// command_line.cpp: its names, whether it takes a value, and the check of
// that value.
#pragma once

#include <string>
#include <vector>

#include "record/record_settings.hpp"

namespace plor {

enum class Job { Report, Record, Grade };

/// What the command line asks for, once it has been read without error.
struct Command {
    Job job = Job::Report;
    std::vector<const char*> files;  // the operands, as typed
    const char* copy = nullptr;      // the candidate's copy, for a grading
    bool unsent = false;             // notes on what is not sent
    RecordSettings record;
};

/// What reading the command line came to.
enum class Reading {
    Run,         // a job to run: the Command says which
    NoArgument,  // nothing at all was given: the usage text
    Help,
    Version,
    Error,       // what is wrong is in `error`, without the "plor: " prefix
};

struct CommandLine {
    Reading reading = Reading::Run;
    Command command;
    std::string error;
};

CommandLine readCommandLine(int argc, char* argv[]);

/// Standard input or output, as a file operand.
inline bool isStandardStream(const char* file) { return file[0] == '-' && file[1] == '\0'; }

}  // namespace plor
