// The command line: options in the manner of getopt_long, and the files.
//
//   plor [OPTION]... INPUT [OUTPUT]
//   plor --compose=SEED [OPTION]... OUTPUT
//   plor --decode [OPTION]... AUDIO [OUTPUT]
//
// Options may stand anywhere before `--`, as with GNU tools; with
// POSIXLY_CORRECT in the environment they end at the first file. A lone `-`
// is a file (standard input or output), and a file whose name begins with
// `-` follows `--` or is written with a path (`./-x`). Every option is one
// row of the table in command_line.cpp: its names, its value and the check of
// it, and the jobs it belongs to. The files come out sorted into the text,
// the copies and the destination of the job.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/platform.hpp"
#include "grade/grading_rules.hpp"
#include "compose/compose_settings.hpp"
#include "compose/sheet.hpp"
#include "record/record_settings.hpp"

namespace plor {

enum class Job { Report, Record, Grade, Compose, Decode };

/// What the command line asks for, once it has been read without error.
struct Command {
    Job job = Job::Report;
    /// The exam text, as typed ("-": standard input).
    const char* input = nullptr;
    /// The candidates' copies, for a grading, as typed.
    std::vector<const char*> copies;
    /// Where the output goes, as typed ("-": standard output); null for the
    /// console.
    const char* output = nullptr;
    /// Notes on what is not sent.
    bool unsent = false;
    record::RecordSettings record;
    /// The verdict's rules of a grading.
    grade::GradingRules grading;
    /// Where the session's summary goes as CSV, as typed; null for nowhere.
    const char* summary = nullptr;
    compose::ComposeSettings compose;
    /// Where a composed exam's quiz goes, as typed; null for none.
    const char* quiz = nullptr;
    /// Where the candidate's sheet goes, as typed; null for none. A name
    /// ending in .pdf is a PDF on `paper`, or on the system's paper.
    const char* sheet = nullptr;
    std::optional<compose::Paper> paper;
    /// The tone a decoding looks for its pitch near, when --tone gives one.
    std::optional<int> decodeToneHz;
};

/// What reading the command line came to.
enum class Reading {
    Run,         // a job to run: the Command says which
    NoArgument,  // nothing at all was given: the usage text
    Help,
    Version,
    Error,  // what is wrong is in `error`, without the "plor: " prefix
};

struct CommandLine {
    Reading reading = Reading::Run;
    Command command;
    std::string error;
};

/// The options' lines of --help, from the table that reads them.
[[nodiscard]] std::string optionsHelp();

/// Reads the arguments; `posixlyCorrect` makes the first file end the options.
[[nodiscard]] CommandLine readCommandLine(int argc, char* argv[], bool posixlyCorrect);

}  // namespace plor
