// Runs the built plor in a directory of its own and collects what it wrote
// to standard output, standard error and its console, and how it ended.
//
// Every run starts a new session, so plor never reaches the terminal of
// whoever runs the tests: either it has no console at all, or its console is
// a pseudo-terminal that the test reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plor::test {

enum class Console {
    Absent,    // no controlling terminal: opening the console fails
    Terminal,  // a pseudo-terminal whose output is collected
    HungUp,    // a pseudo-terminal that hangs up once plor has begun writing to it
};

enum class StandardOutput {
    Collected,
    Full,    // /dev/full: every write to standard output fails
    Closed,  // a pipe whose reader has gone: writes fail with EPIPE
};

struct Run {
    std::vector<std::string> arguments;
    Console console = Console::Absent;
    StandardOutput standardOutput = StandardOutput::Collected;
    /// Fed to plor's standard input through a pipe; without it, /dev/null.
    std::optional<std::string> standardInput;
    /// NAME=VALUE settings added to plor's environment.
    std::vector<std::string> environment;
    /// A command that runs plor, as `stdbuf -oL` does, before plor's path.
    std::vector<std::string> wrapper;
    /// Typed at the console, which is then also plor's standard input, as a
    /// terminal in its usual line-by-line mode (Ctrl-D is "\x04").
    std::optional<std::string> typed;
    /// plor is killed when it has not ended by then.
    int timeoutSeconds = 60;
};

struct Outcome {
    int exitStatus = -1;  // -1 when plor did not exit normally
    int signal = 0;       // the signal that ended plor, if one did
    std::string standardOutput;
    std::string standardError;
    std::string console;  // what reached the pseudo-terminal, if there was one
    bool timedOut = false;
};

Outcome runPlor(const Run& run, const std::string& directory);

/// The plain form: arguments only, standard error not kept apart.
Outcome runPlor(const std::vector<std::string>& arguments, const std::string& directory,
                Console console = Console::Absent, StandardOutput standardOutput = StandardOutput::Collected);

}  // namespace plor::test
