// libFuzzer target: any command line, its arguments cut from the input at
// NUL bytes, must be read without a crash into a run whose files are sorted
// as its job needs them, or into one line of error. Any breach aborts, so the
// fuzzer reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.hpp"

using namespace plor;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool posixlyCorrect = (data[0] & 1) != 0;
    std::vector<std::string> words{"plor"};
    std::string word;
    for (std::size_t at = 1; at < size; ++at) {
        if (data[at] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[at]);
        }
    }
    if (size > 1) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const CommandLine line = readCommandLine(static_cast<int>(words.size()), argv.data(), posixlyCorrect);
    if (line.reading == Reading::NoArgument && words.size() != 1) fail("no argument, with arguments");
    if (line.reading == Reading::Error) {
        if (line.error.empty()) fail("an error without its message");
        if (line.error.find('\n') != std::string::npos && words.size() < 2) fail("a message of lines");
        return 0;
    }
    if (line.reading != Reading::Run) return 0;
    const Command& command = line.command;
    if (command.job == Job::Compose) {
        // A composed exam reads nothing and writes a test long enough for
        // the 43 characters.
        if (command.input != nullptr || command.output == nullptr) fail("a composing with its files wrong");
        const compose::ComposeSettings& asked = command.compose;
        if (asked.speed < compose::MinSpeed || asked.speed > compose::MaxSpeed ||
            asked.minutes < compose::minMinutes(asked.speed) || asked.minutes > compose::MaxMinutes)
            fail("a composed length out of its range");
        if (command.quiz != nullptr && std::strcmp(command.quiz, command.output) == 0) fail("a quiz over its text");
        return 0;
    }
    // A grading reads its copies' answers by a key given as --quiz.
    if (command.quiz != nullptr && command.job != Job::Grade) fail("a quiz outside a composing or a grading");
    if (command.sheet != nullptr) fail("a sheet outside a composing");
    if (command.summary != nullptr && command.job != Job::Grade) fail("a summary outside a grading");
    if (command.input == nullptr) fail("a run without its text");
    if (command.job == Job::Record && command.output == nullptr) fail("a recording without output");
    if (command.job == Job::Grade && command.copies.empty()) fail("a grading without a copy");
    if (command.job != Job::Grade && !command.copies.empty()) fail("copies outside a grading");
    for (const char* copy : command.copies)
        if (*copy == '\0') fail("an empty copy name");
    const record::Speed speed = command.record.speed;
    if (speed.overall < record::MinWpm || speed.overall > speed.character || speed.character > record::MaxWpm)
        fail("speeds out of their range");
    return 0;
}
