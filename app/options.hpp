// The table of plor's options: each row is one option, with its names, its
// value, what it does to the command, the jobs it belongs to and the one
// sentence --help gives it. The command line reads by it, --help is written
// from it and the tests hold the manual page and the README against it, so
// an option is described in one place.
#pragma once

#include <string>

#include "app/command_line.hpp"

namespace plor {

// The jobs an option belongs to, as a set of bits.
using JobSet = unsigned;
constexpr JobSet jobBit(Job job) { return 1U << static_cast<unsigned>(job); }
constexpr JobSet ForReport = jobBit(Job::Report);
constexpr JobSet ForRecord = jobBit(Job::Record);
constexpr JobSet ForGrade = jobBit(Job::Grade);
constexpr JobSet ForCompose = jobBit(Job::Compose);
constexpr JobSet ForDecode = jobBit(Job::Decode);
// The jobs that read an exam text.
constexpr JobSet ForEveryText = ForReport | ForRecord | ForGrade;
constexpr JobSet ForEveryJob = ForEveryText | ForCompose | ForDecode;

// What an option's value does to the command being read. False when the
// value is not valid.
using Apply = bool (*)(Command& command, const char* value);
// Where a whole number goes, once it is known to be in its range.
using Store = void (*)(Command& command, int number);

struct Option {
    const char* name;   // the long name, without "--"
    char letter;        // the short name, or 0
    const char* value;  // the value's name in the help, "HZ"; null: it takes none
    const char* help;   // what it does, one sentence for --help
    JobSet jobs;        // the jobs it belongs to
    bool choosesJob;    // it is the option that asks for its one job
    // A whole number from `min` to `max` (its default `shownDefault`, if
    // any, both shown where `help` has "{range}", else after it) goes to
    // `store`; any other value is read by `apply`, and `allowed` says what
    // it may be.
    int min, max;
    const char* shownDefault;
    Store store;
    const char* allowed;
    Apply apply;
};

/// Every option, in the order --help shows them.
struct OptionTable {
    const Option* first;
    const Option* last;
    const Option* begin() const { return first; }
    const Option* end() const { return last; }
};
[[nodiscard]] OptionTable options();
[[nodiscard]] const Option& helpOption();
[[nodiscard]] const Option& versionOption();

/// "--name".
[[nodiscard]] std::string longName(const Option& option);
/// What a value may be, for the message that refuses one: the row's
/// `allowed`, or a whole number's range.
[[nodiscard]] std::string allowedValue(const Option& option);

}  // namespace plor
