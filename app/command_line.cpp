// Reading the command line. The table below is the whole of plor's options:
// a new option is a new row, with what it does to the command line.
#include "app/command_line.hpp"

#include <cstring>
#include <optional>
#include <string_view>

namespace plor {
namespace {

// The options the user gave that matter beyond their own value: a setting
// of the recording without --record is an error, and so is --record with
// --grade.
struct Seen {
    const char* recordSetting = nullptr;  // the first of --tone, --rate, --rise, --format given
    bool record = false;
    bool grade = false;
};

// What an option does to the command line being read. False when its value
// is not valid.
using Apply = bool (*)(CommandLine& line, Seen& seen, const char* value);

struct Option {
    const char* name;  // the long name, without "--"
    char letter;       // the short name, or 0
    bool takesValue;
    Apply apply;
};

bool setRecordNumber(int& setting, std::optional<int> number, Seen& seen, const char* name) {
    if (!number) return false;
    setting = *number;
    if (seen.recordSetting == nullptr) seen.recordSetting = name;
    return true;
}

constexpr Option Options[] = {
    {"help", 'h', false,
     [](CommandLine& line, Seen&, const char*) {
         line.reading = Reading::Help;
         return true;
     }},
    {"version", 'V', false,
     [](CommandLine& line, Seen&, const char*) {
         line.reading = Reading::Version;
         return true;
     }},
    {"unsent", 'u', false,
     [](CommandLine& line, Seen&, const char*) {
         line.command.unsent = true;
         return true;
     }},
    {"record", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         auto speed = parseSpeed(value);
         if (!speed) return false;
         line.command.record.speed = *speed;
         seen.record = true;
         return true;
     }},
    {"tone", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         return setRecordNumber(line.command.record.toneHz, parseToneHz(value), seen, "tone");
     }},
    {"rate", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         line.command.record.sampleRateGiven = true;
         return setRecordNumber(line.command.record.sampleRate, parseSampleRate(value), seen, "rate");
     }},
    {"rise", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         return setRecordNumber(line.command.record.riseMs, parseRiseMs(value), seen, "rise");
     }},
    {"format", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         auto format = parseAudioFormat(value);
         if (!format) return false;
         line.command.record.format = *format;
         if (seen.recordSetting == nullptr) seen.recordSetting = "format";
         return true;
     }},
    {"grade", 0, true,
     [](CommandLine& line, Seen& seen, const char* value) {
         if (*value == '\0') return false;
         line.command.copy = value;
         seen.grade = true;
         return true;
     }},
};

class Reader {
public:
    Reader(int argc, char* argv[]) : argc_(argc), argv_(argv) {}

    CommandLine read();

private:
    bool readLong(const char* argument);
    bool readShort(const char* argument);
    bool apply(const Option& option, const char* typed, const char* value);
    bool checkTogether();
    bool fail(std::string message) {
        result_.reading = Reading::Error;
        result_.error = std::move(message);
        return false;
    }

    int argc_;
    char** argv_;
    // Reading stops at --help or --version, which need nothing else.
    bool done() const { return result_.reading != Reading::Run; }

    int next_ = 1;
    Seen seen_;
    CommandLine result_;
};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

CommandLine Reader::read() {
    if (argc_ < 2) {
        result_.reading = Reading::NoArgument;
        return result_;
    }
    while (next_ < argc_ && !done()) {
        const char* argument = argv_[next_];
        if (argument[0] != '-' || argument[1] == '\0') break;  // the first file
        ++next_;
        if (std::strcmp(argument, "--") == 0) break;
        bool ok = argument[1] == '-' ? readLong(argument) : readShort(argument);
        if (!ok) return result_;
    }
    if (done()) return result_;
    for (; next_ < argc_; ++next_) result_.command.files.push_back(argv_[next_]);
    checkTogether();
    return result_;
}

// --name, --name=value or --name value; like getopt_long, an unambiguous
// beginning of a name is the name.
bool Reader::readLong(const char* argument) {
    std::string_view typed(argument + 2);
    const char* value = nullptr;
    if (auto equals = typed.find('='); equals != std::string_view::npos) {
        value = argument + 2 + equals + 1;
        typed = typed.substr(0, equals);
    }
    const Option* found = nullptr;
    int matches = 0;
    for (const Option& option : Options) {
        std::string_view name(option.name);
        if (name == typed) {
            found = &option;
            matches = 1;
            break;
        }
        if (!typed.empty() && name.substr(0, typed.size()) == typed) {
            found = &option;
            ++matches;
        }
    }
    std::string shown = "--" + std::string(typed);
    if (matches == 0) return fail("unrecognized option " + quoted(argument));
    if (matches > 1) return fail("option " + quoted(shown) + " is ambiguous");
    shown = std::string("--") + found->name;
    if (!found->takesValue && value != nullptr)
        return fail("option " + quoted(shown) + " doesn't allow an argument");
    if (found->takesValue && value == nullptr) {
        if (next_ == argc_) return fail("option " + quoted(shown) + " requires an argument");
        value = argv_[next_++];
    }
    return apply(*found, shown.c_str(), value);
}

// -x, several of them together (-uh), or one that takes a value, as -xVALUE
// or -x VALUE.
bool Reader::readShort(const char* argument) {
    for (const char* at = argument + 1; *at != '\0' && !done(); ++at) {
        const Option* found = nullptr;
        for (const Option& option : Options)
            if (option.letter != 0 && option.letter == *at) found = &option;
        if (found == nullptr) return fail("invalid option -- " + quoted(std::string(1, *at)));
        std::string shown = std::string("-") + *at;
        if (!found->takesValue) {
            if (!apply(*found, shown.c_str(), nullptr)) return false;
            continue;
        }
        const char* value = at + 1;
        if (*value == '\0') {
            if (next_ == argc_) return fail("option requires an argument -- " + quoted(shown.substr(1)));
            value = argv_[next_++];
        }
        return apply(*found, shown.c_str(), value);
    }
    return true;
}

bool Reader::apply(const Option& option, const char* typed, const char* value) {
    if (option.apply(result_, seen_, value)) return true;
    return fail("invalid value " + quoted(value) + " for option " + quoted(typed));
}

// What no single option can tell: options that exclude each other, and the
// files each job needs.
bool Reader::checkTogether() {
    Command& command = result_.command;
    if (seen_.record && seen_.grade)
        return fail("options '--record' and '--grade' cannot go together");
    if (seen_.recordSetting != nullptr && !seen_.record)
        return fail(quoted(std::string("--") + seen_.recordSetting) + " needs '--record'");
    command.job = seen_.record ? Job::Record : seen_.grade ? Job::Grade : Job::Report;
    if (command.files.empty()) return fail("no INPUT file given");
    if (command.job == Job::Record && command.files.size() != 2)
        return fail("'--record' needs INPUT and OUTPUT files (OUTPUT - is standard output)");
    if (command.job == Job::Grade && isStandardStream(command.copy) &&
        isStandardStream(command.files[0]))
        return fail("INPUT and COPY cannot both be standard input");
    return true;
}

}  // namespace

CommandLine readCommandLine(int argc, char* argv[]) { return Reader(argc, argv).read(); }

}  // namespace plor
