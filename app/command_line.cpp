// Reading the command line. The table below is the whole of plor's options:
// a new option is a new row, with what it does to the command and the jobs
// it belongs to.
#include "app/command_line.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace plor {
namespace {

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

// What an option does to the command being read. False when its value is
// not valid.
using Apply = bool (*)(Command& command, const char* value);

struct Option {
    const char* name;     // the long name, without "--"
    char letter;          // the short name, or 0
    const char* allowed;  // what its value may be, for the message; null: it takes none
    JobSet jobs;          // the jobs it belongs to
    bool choosesJob;      // it is the option that asks for its one job
    Apply apply;
};

bool setNumber(int& setting, std::optional<int> number) {
    if (!number) return false;
    setting = *number;
    return true;
}

constexpr bool Ignore(Command&, const char*) { return true; }

// --help and --version are read apart: they end the reading at once.
constexpr Option Options[] = {
    {"help", 'h', nullptr, ForEveryJob, false, Ignore},
    {"version", 'V', nullptr, ForEveryJob, false, Ignore},
    {"unsent", 'u', nullptr, ForEveryText, false,
     [](Command& command, const char*) {
         command.unsent = true;
         return true;
     }},
    {"record", 0, "SPEED is S or S/C, whole numbers with 1 <= S <= C <= 60", ForRecord, true,
     [](Command& command, const char* value) {
         auto speed = parseSpeed(value);
         if (!speed) return false;
         command.record.speed = *speed;
         return true;
     }},
    // The tone of a recording, or the one a decoding looks for.
    {"tone", 0, "HZ is a whole number with 200 <= HZ <= 3000", ForRecord | ForDecode, false,
     [](Command& command, const char* value) {
         command.decodeToneHz = parseToneHz(value);
         return setNumber(command.record.toneHz, command.decodeToneHz);
     }},
    {"rate", 0, "HZ is a whole number with 8000 <= HZ <= 96000", ForRecord, false,
     [](Command& command, const char* value) {
         command.record.sampleRateGiven = true;
         return setNumber(command.record.sampleRate, parseSampleRate(value));
     }},
    {"rise", 0, "MS is a whole number with 0 <= MS <= 20", ForRecord, false,
     [](Command& command, const char* value) {
         return setNumber(command.record.riseMs, parseRiseMs(value));
     }},
    {"format", 0, "NAME is wav, flac, ogg, opus or mp3", ForRecord, false,
     [](Command& command, const char* value) {
         auto format = parseAudioFormat(value);
         if (!format) return false;
         command.record.format = *format;
         return true;
     }},
    {"noise", 0, "DB is a whole number with -10 <= DB <= 40", ForRecord, false,
     [](Command& command, const char* value) {
         command.record.band.noiseDb = parseNoiseDb(value);
         return command.record.band.noiseDb.has_value();
     }},
    {"fading", 0,
     "FADING is PERIOD[/DEPTH][/random], whole numbers with 1 <= PERIOD <= 120 and 1 <= DEPTH <= 100",
     ForRecord, false,
     [](Command& command, const char* value) {
         auto fading = parseFading(value);
         if (!fading) return false;
         command.record.band.fading = *fading;
         return true;
     }},
    {"qrm", 0, "QRM is [+|-]OFFSET[/DB], whole numbers with 20 <= OFFSET <= 1000 and -30 <= DB <= 10",
     ForRecord, false,
     [](Command& command, const char* value) {
         auto qrm = parseQrm(value);
         if (!qrm) return false;
         command.record.band.qrm = *qrm;
         return true;
     }},
    {"jitter", 0, "PCT is a whole number with 1 <= PCT <= 18", ForRecord, false,
     [](Command& command, const char* value) {
         return setNumber(command.record.band.jitterPercent, parseJitterPercent(value));
     }},
    {"fist", 0,
     "FIST is paddle, average, poor or real, then or instead KEY=VALUE pairs split by commas: dah=2..5, "
     "weight=30..70, jitter=0..25, char=2..10, word=2..30 (longer than char), last=0..60",
     ForRecord, false,
     [](Command& command, const char* value) {
         command.record.band.fist = parseFist(value);
         return command.record.band.fist.has_value();
     }},
    {"drift", 0, "S1 is a whole number with 1 <= S1 <= 60", ForRecord, false,
     [](Command& command, const char* value) {
         return setNumber(command.record.band.driftWpm, parseDriftWpm(value));
     }},
    {"word-space", 0, "N is a whole number with 1 <= N <= 50", ForRecord, false,
     [](Command& command, const char* value) {
         return setNumber(command.record.band.wordSpaceUnits, parseWordSpaceUnits(value));
     }},
    {"seed", 0, "N is a whole number with 0 <= N <= 4294967295", ForRecord, false,
     [](Command& command, const char* value) {
         auto seed = parseSeed(value);
         if (!seed) return false;
         command.record.band.seed = *seed;
         return true;
     }},
    {"grade", 0, "COPY is the name of a file, or - for standard input", ForGrade, true,
     [](Command& command, const char* value) {
         if (*value == '\0') return false;
         command.copies.push_back(value);
         return true;
     }},
    // The speed of the exam, for a grading or a composing; a composed
    // exam's narrower range is checked once the job is known.
    {"speed", 0, "S is a whole number with 1 <= S <= 60", ForGrade | ForCompose, false,
     [](Command& command, const char* value) {
         if (!setNumber(command.grading.speed, parseExamSpeed(value))) return false;
         command.compose.speed = command.grading.speed;
         return true;
     }},
    {"pass", 0, "RULE is solid, or errors:K with K a whole number, 0 <= K <= 2097152", ForGrade,
     false,
     [](Command& command, const char* value) {
         auto rule = parsePassRule(value);
         if (!rule) return false;
         command.grading.pass = *rule;
         return true;
     }},
    {"summary", 0, "CSV is the name of a file (not -)", ForGrade, false,
     [](Command& command, const char* value) {
         if (*value == '\0' || isStandardStream(value)) return false;
         command.summary = value;
         return true;
     }},
    {"decode", 0, nullptr, ForDecode, true, Ignore},
    {"compose", 0, "SEED is a whole number with 0 <= SEED <= 18446744073709551615", ForCompose, true,
     [](Command& command, const char* value) {
         auto seed = compose::parseSeed(value);
         if (!seed) return false;
         command.compose.seed = *seed;
         return true;
     }},
    {"minutes", 0, "M is a whole number with 1 <= M <= 60", ForCompose, false,
     [](Command& command, const char* value) {
         return setNumber(command.compose.minutes, compose::parseMinutes(value));
     }},
    {"quiz", 0, "QUIZ is the name of a file, or - for standard output", ForCompose, false,
     [](Command& command, const char* value) {
         if (*value == '\0') return false;
         command.quiz = value;
         return true;
     }},
};

constexpr const Option& HelpOption = Options[0];
constexpr const Option& VersionOption = Options[1];

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
std::string longName(const Option& option) { return std::string("--") + option.name; }

// The options that ask for the jobs in `jobs`, as a message names them:
// "'--record'", "'--grade' or '--record'".
std::string choosersOf(JobSet jobs) {
    std::string names;
    for (const Option& option : Options) {
        if (!option.choosesJob || (option.jobs & jobs) == 0) continue;
        if (!names.empty()) names += " or ";
        names += quoted(longName(option));
    }
    return names;
}

class Reader {
public:
    Reader(int argc, char* argv[], bool posixlyCorrect)
        : argc_(argc), argv_(argv), posixlyCorrect_(posixlyCorrect) {}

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
    if (matches == 0) return fail("unrecognized option " + quoted(argument));
    if (matches > 1) return fail("option " + quoted("--" + std::string(typed)) + " is ambiguous");
    const std::string shown = longName(*found);
    if (found->allowed == nullptr && value != nullptr)
        return fail("option " + quoted(shown) + " doesn't allow an argument");
    if (found->allowed != nullptr && value == nullptr) {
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
        for (const Option& option : Options)
            if (option.letter != 0 && option.letter == *at) found = &option;
        if (found == nullptr) return fail("invalid option -- " + quoted(std::string(1, *at)));
        const std::string shown = std::string("-") + *at;
        if (found->allowed == nullptr) {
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
    if (&option == &HelpOption) result_.reading = Reading::Help;
    if (&option == &VersionOption) result_.reading = Reading::Version;
    given_.push_back(&option);
    if (option.apply(result_.command, value)) return true;
    return fail("invalid value " + quoted(value) + " for option " + quoted(typed) + ": " +
                option.allowed);
}

// The job is the one its option asks for; with none, the report.
bool Reader::chooseJob() {
    const Option* chooser = nullptr;
    for (const Option* option : given_) {
        if (!option->choosesJob) continue;
        if (chooser != nullptr && chooser != option)
            return fail("options " + quoted(longName(*chooser)) + " and " +
                        quoted(longName(*option)) + " cannot go together");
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
    const RecordSettings& record = result_.command.record;
    if (qrmToneFits(record.toneHz, record.band.qrm)) return true;
    const int qrmTone = qrmToneHz(record.toneHz, record.band.qrm);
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
        if (isStandardStream(command.input))
            return fail("INPUT and COPY cannot both be standard input");
        if (++piped > 1) return fail("two COPY files cannot both be standard input");
    }
    if (command.summary != nullptr && command.output != nullptr &&
        std::strcmp(command.summary, command.output) == 0)
        return fail("the summary CSV and OUTPUT cannot be the same file");
    return true;
}

// A composed exam reads nothing: its one file is the output. Its length
// is checked here with its other values, so that a test too short for the
// required characters is a mistake on the command line, told with the
// least length.
bool Reader::sortComposeFiles() {
    Command& command = result_.command;
    if (files_.size() != 1)
        return fail("'--compose' needs one OUTPUT file (OUTPUT - is standard output)");
    command.output = files_[0];
    const compose::ComposeSettings& settings = command.compose;
    if (settings.speed < compose::LeastSpeed || settings.speed > compose::MostSpeed)
        return fail("invalid value '" + std::to_string(settings.speed) +
                    "' for option '--speed': a composed exam's S is a whole number with 5 <= S <= 40");
    const int least = compose::leastMinutes(settings.speed);
    if (settings.minutes < least)
        return fail("a composed exam at " + std::to_string(settings.speed) + " wpm lasts at least " +
                    std::to_string(least) + " minutes ('--minutes=" + std::to_string(least) +
                    "'): a shorter one cannot hold all 43 characters");
    if (command.quiz != nullptr && std::strcmp(command.quiz, command.output) == 0)
        return fail("QUIZ and OUTPUT cannot be the same file");
    return true;
}

}  // namespace

CommandLine readCommandLine(int argc, char* argv[], bool posixlyCorrect) {
    return Reader(argc, argv, posixlyCorrect).read();
}

}  // namespace plor
