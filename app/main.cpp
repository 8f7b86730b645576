// plor: composes, checks, records and grades the texts of Morse code
// examinations. It echoes a text as the test sends it, in numbered rows of
// 25 slots, tells whether every required character occurs and gives the
// test's length and sending times; it records the text as Morse code audio;
// and it grades candidates' copies against it.
//
// This file is the table of contents: read the command line, then run the
// job it asks for (app/run_sequence.cpp) or tell why not.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/command_line.hpp"
#include "app/platform.hpp"
#include "app/run_sequence.hpp"
#include "app/status.hpp"

int main(int argc, char* argv[]) {
    using namespace plor;
#if defined(__GLIBC__)
    // glibc raises its threshold for mapping a block of its own to the size
    // of the largest one freed, so that after the grading frees its first
    // large tables, the alignment's blocks of a megabyte or two come from the
    // heap and, freed in another order than taken, hold it at half again
    // what is in use. A fixed threshold gives each back when it is freed: a
    // 128 KiB unrelated copy's peak from 16 to 11 MiB.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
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
