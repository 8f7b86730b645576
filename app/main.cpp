// plor: composes, checks, records and grades the texts of Morse code
// examinations. It echoes a text as the test sends it, in numbered rows of
// 25 slots, tells whether every required character occurs and gives the
// test's length and sending times; it records the text as Morse code audio;
// and it grades candidates' copies against it.
//
// This file is the table of contents: read the command line, then run the
// job it asks for (app/run_sequence.cpp) or tell why not.
#include <cstdlib>

#include "app/command_line.hpp"
#include "app/platform.hpp"
#include "app/run_sequence.hpp"
#include "app/status.hpp"

int main(int argc, char* argv[]) {
    using namespace plor;
    settleLargeBlocks();
    // Nothing is opened before a closed standard stream has its null device,
    // or a file could get its number, and the messages with it.
    if (!guardStandardStreams()) return status::Failure;
    const CommandLine line = readCommandLine(argc, argv, std::getenv("POSIXLY_CORRECT") != nullptr);
    status::StatusStream status;
    switch (line.reading) {
        case Reading::NoArgument: return status.tellUsage();
        case Reading::Help: return status.tellHelp(optionsHelp());
        case Reading::Version: return status.tellVersion();
        case Reading::Error: return status.tellOptionError(line.error.c_str());
        case Reading::Run: break;
    }
    return runJob(line.command, status);
}
