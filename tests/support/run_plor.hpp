// Runs the built plor in a directory of its own and collects what it wrote
// to standard output, to its console, and its exit status.
//
// Every run starts a new session, so plor never reaches the terminal of
// whoever runs the tests: either it has no console at all, or its console is
// a pseudo-terminal that the test reads.
#pragma once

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
    Full,  // /dev/full: every write to standard output fails
};

struct Outcome {
    int exitStatus = -1;  // -1 when plor did not exit normally
    std::string standardOutput;
    std::string console;  // what reached the pseudo-terminal, if there was one
};

Outcome runPlor(const std::vector<std::string>& arguments, const std::string& directory,
                Console console = Console::Absent,
                StandardOutput standardOutput = StandardOutput::Collected);

}  // namespace plor::test
