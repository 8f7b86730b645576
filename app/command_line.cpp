// Reading the command line by the table of options (options.hpp): the
// options in the manner of getopt_long, then the job they ask for and its
// files.
#include "app/command_line.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/options.hpp"
#include "base/whole_number.hpp"

namespace plor {
namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The options that ask for the jobs in `jobs`, as a message names them:
// "'--record'", "'--grade' or '--record'".
std::string choosersOf(JobSet jobs) {
    std::string names;
    for (const Option& option : options()) {
        if (!option.choosesJob || (option.jobs & jobs) == 0) continue;
        if (!names.empty()) names += " or ";
        names += quoted(longName(option));
    }
    return names;
}

class Reader {
public:
    Reader(int argc, char* argv[], bool posixlyCorrect) : argc_(argc), argv_(argv), posixlyCorrect_(posixlyCorrect) {}

    CommandLine read();

private:
    bool readLong(const char* argument);
    bool readShort(const char* argument);
    bool apply(const Option& option, const std::string& typed, const char* value);
    bool chooseJob();
    bool checkOptionsBelong();
    bool checkQrmTone();
    bool sortFiles();
    bool sortComposeFiles();
    bool fail(std::string message) {
        result_.reading = Reading::Error;
        result_.error = std::move(message);
        return false;
    }
    // Reading stops at --help or --version, which need nothing else, and at
    // the first error.
    bool done() const { return result_.reading != Reading::Run; }

    int argc_;
    char** argv_;
    bool posixlyCorrect_;
    int next_ = 1;
    std::vector<const char*> files_;
    std::vector<const Option*> given_;  // in the order typed
    CommandLine result_;
};

CommandLine Reader::read() {
    if (argc_ < 2) {
        result_.reading = Reading::NoArgument;
        return result_;
    }
    bool optionsEnded = false;
    while (next_ < argc_ && !done()) {
        const char* argument = argv_[next_++];
        bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (!isOption) {
            files_.push_back(argument);
            if (posixlyCorrect_) optionsEnded = true;
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!(argument[1] == '-' ? readLong(argument) : readShort(argument))) return result_;
    }
    if (done()) return result_;
    if (chooseJob() && checkOptionsBelong() && checkQrmTone()) sortFiles();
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
    for (const Option& option : options()) {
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
    if (matches == 0) return fail("unrecognized option " + quoted(argument));
    if (matches > 1) return fail("option " + quoted("--" + std::string(typed)) + " is ambiguous");
    const std::string shown = longName(*found);
    if (found->value == nullptr && value != nullptr)
        return fail("option " + quoted(shown) + " doesn't allow an argument");
    if (found->value != nullptr && value == nullptr) {
        if (next_ == argc_) return fail("option " + quoted(shown) + " requires an argument");
        value = argv_[next_++];
    }
    return apply(*found, shown, value);
}

// -x, several of them together (-uh), or one that takes a value, as -xVALUE
// or -x VALUE.
bool Reader::readShort(const char* argument) {
    for (const char* at = argument + 1; *at != '\0' && !done(); ++at) {
        const Option* found = nullptr;
        for (const Option& option : options())
            if (option.letter != 0 && option.letter == *at) found = &option;
        if (found == nullptr) return fail("invalid option -- " + quoted(std::string(1, *at)));
        const std::string shown = std::string("-") + *at;
        if (found->value == nullptr) {
            if (!apply(*found, shown, nullptr)) return false;
            continue;
        }
        const char* value = at + 1;
        if (*value == '\0') {
            if (next_ == argc_) return fail("option requires an argument -- " + quoted(shown.substr(1)));
            value = argv_[next_++];
        }
        return apply(*found, shown, value);
    }
    return true;
}

bool Reader::apply(const Option& option, const std::string& typed, const char* value) {
    if (&option == &helpOption()) result_.reading = Reading::Help;
    if (&option == &versionOption()) result_.reading = Reading::Version;
    given_.push_back(&option);
    if (option.store != nullptr) {
        const std::optional<int> number = parseWholeNumber(value, option.min, option.max);
        if (number) {
            option.store(result_.command, *number);
            return true;
        }
    } else if (option.apply(result_.command, value)) {
        return true;
    }
    return fail("invalid value " + quoted(value) + " for option " + quoted(typed) + ": " + allowedValue(option));
}

// The job is the one its option asks for; with none, the report.
bool Reader::chooseJob() {
    const Option* chooser = nullptr;
    for (const Option* option : given_) {
        if (!option->choosesJob) continue;
        if (chooser != nullptr && chooser != option)
            return fail("options " + quoted(longName(*chooser)) + " and " + quoted(longName(*option)) +
                        " cannot go together");
        chooser = option;
    }
    if (chooser == nullptr) return true;
    for (Job job : {Job::Record, Job::Grade, Job::Compose, Job::Decode})
        if (chooser->jobs == jobBit(job)) result_.command.job = job;
    return true;
}

// An option of another job than the one asked for is a mistake, told by
// the first such option given.
bool Reader::checkOptionsBelong() {
    const JobSet job = jobBit(result_.command.job);
    for (const Option* option : given_) {
        if ((option->jobs & job) != 0) continue;
        // An option of every job that reads a text has no job to ask for.
        if ((option->jobs & ForReport) != 0)
            return fail(quoted(longName(*option)) + " cannot go with " + choosersOf(job));
        return fail(quoted(longName(*option)) + " needs " + choosersOf(option->jobs));
    }
    return true;
}

// The second station's tone comes from --tone and --qrm together, in
// either order.
bool Reader::checkQrmTone() {
    const record::RecordSettings& record = result_.command.record;
    if (record::qrmToneFits(record.toneHz, record.band.qrm)) return true;
    const int qrmTone = record::qrmToneHz(record.toneHz, record.band.qrm);
    return fail("'--qrm' puts the second station at " + std::to_string(qrmTone) +
                " Hz: the tone and OFFSET must make 200 <= HZ <= 3000");
}

// Which file is which. With exactly two files the second is the output;
// with one, or more than two, the report goes to the console and the rest
// are ignored, as they always were. A recording needs its output named.
bool Reader::sortFiles() {
    Command& command = result_.command;
    if (command.job == Job::Compose) return sortComposeFiles();
    if (files_.empty()) return fail("no INPUT file given");
    command.input = files_[0];
    if (files_.size() == 2) command.output = files_[1];
    if (command.job == Job::Record && files_.size() != 2)
        return fail("'--record' needs INPUT and OUTPUT files (OUTPUT - is standard output)");
    int piped = 0;
    for (const char* copy : command.copies) {
        if (!isStandardStream(copy)) continue;
        if (isStandardStream(command.input)) return fail("INPUT and COPY cannot both be standard input");
        if (++piped > 1) return fail("two COPY files cannot both be standard input");
    }
    if (command.job == Job::Grade && command.quiz != nullptr && isStandardStream(command.quiz) &&
        (piped > 0 || isStandardStream(command.input)))
        return fail("the quiz's KEY and INPUT or COPY cannot both be standard input");
    if (command.job == Job::Grade && grade::needsQuiz(command.grading.pass) && command.quiz == nullptr)
        return fail("the rule 'quiz:K' of '--pass' needs '--quiz=KEY', the composed quiz's key");
    if (command.summary != nullptr && command.output != nullptr && sameName(command.summary, command.output))
        return fail("the summary CSV and OUTPUT cannot be the same file");
    return true;
}

// A composed exam reads nothing: its one file is the output. Its length
// is checked here with its other values, so that a test too short for the
// required characters is a mistake on the command line, told with the
// least length.
bool Reader::sortComposeFiles() {
    Command& command = result_.command;
    if (files_.size() != 1) return fail("'--compose' needs one OUTPUT file (OUTPUT - is standard output)");
    command.output = files_[0];
    if (command.grading.speed != 0) command.compose.speed = command.grading.speed;
    const compose::ComposeSettings& settings = command.compose;
    if (settings.speed < compose::MinSpeed || settings.speed > compose::MaxSpeed)
        return fail("invalid value '" + std::to_string(settings.speed) +
                    "' for option '--speed': a composed exam's S is a whole number with 5 <= S <= 40");
    const int least = compose::minMinutes(settings.speed);
    if (settings.minutes < least)
        return fail("a composed exam at " + std::to_string(settings.speed) + " wpm lasts at least " +
                    std::to_string(least) + " minutes ('--minutes=" + std::to_string(least) +
                    "'): a shorter one cannot hold all 43 characters");
    if (command.quiz != nullptr && sameName(command.quiz, command.output))
        return fail("QUIZ and OUTPUT cannot be the same file");
    if (command.sheet == nullptr) return true;
    if (sameName(command.sheet, command.output)) return fail("SHEET and OUTPUT cannot be the same file");
    if (command.quiz != nullptr && sameName(command.sheet, command.quiz))
        return fail("SHEET and QUIZ cannot be the same file");
    if (compose::isPdfSheetName(command.sheet) && !compose::pdfSheetBuilt())
        return fail(
            "this build of plor writes no PDF sheet (it was built without cairo): name a "
            "text SHEET, any name not ending in .pdf");
    return true;
}

}  // namespace

CommandLine readCommandLine(int argc, char* argv[], bool posixlyCorrect) {
    return Reader(argc, argv, posixlyCorrect).read();
}

}  // namespace plor
