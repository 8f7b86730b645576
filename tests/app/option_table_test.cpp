// The table of options is the one description of plor's options: the
// command line reads by it, --help is written from it, and here the manual
// page, the README and the bash completion are held against it, every
// option with its value's form and, for a whole number, its range, which
// the command line enforces at both edges.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/options.hpp"
#include "record/audio_format.hpp"

namespace plor {
namespace {

std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(PLOR_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name or number as roff writes it: every `-` escaped.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The value's first word, as the manual page names it: "PERIOD[/DEPTH]" is
// "period".
std::string firstWord(const char* value) {
    std::string word;
    for (const char* at = value; *at >= 'A' && *at <= 'Z'; ++at) word += *at;
    return word;
}

std::string range(const Option& option) { return std::to_string(option.min) + " to " + std::to_string(option.max); }

// The paragraphs of the manual page that describe `option`: from each of
// its tagged entries to the next entry.
std::vector<std::string> manualEntries(const std::string& manual, const Option& option) {
    const std::string tag = option.value != nullptr
                                ? ".BI " + roff(longName(option)) + "= " + lower(firstWord(option.value))
                                : roff(longName(option));
    std::vector<std::string> entries;
    for (std::size_t at = manual.find(".TP\n"); at != std::string::npos; at = manual.find(".TP\n", at + 1)) {
        const std::size_t end = manual.find(".TP\n", at + 1);
        const std::string entry = manual.substr(at, end == std::string::npos ? end : end - at);
        const std::string head = entry.substr(4, entry.find('\n', 4) - 4);
        if (head.rfind(tag, 0) == 0 || (option.value == nullptr && head.find(tag) != std::string::npos &&
                                        head.find(tag + "=") == std::string::npos))
            entries.push_back(entry);
    }
    return entries;
}

TEST(OptionTable, IsWhatTheManualPageDescribes) {
    const std::string manual = sourceFile("man/plor.1.in");
    for (const Option& option : options()) {
        SCOPED_TRACE(longName(option));
        const std::vector<std::string> entries = manualEntries(manual, option);
        ASSERT_FALSE(entries.empty()) << "no entry in the manual page";
        if (option.store == nullptr) continue;
        bool ranged = false;
        for (const std::string& entry : entries) ranged |= entry.find(roff(range(option))) != std::string::npos;
        EXPECT_TRUE(ranged) << "the manual page gives no range " << range(option);
    }
}

// The README's list of options: a line each, its names first.
TEST(OptionTable, IsWhatTheReadmeLists) {
    const std::string readme = sourceFile("README.md");
    for (const Option& option : options()) {
        SCOPED_TRACE(longName(option));
        const std::string form = option.value != nullptr ? longName(option) + "=" + option.value : longName(option);
        std::string listed;
        std::istringstream lines(readme);
        for (std::string line; std::getline(lines, line) && listed.empty();) {
            std::size_t at = line.find_first_not_of(' ');
            if (at == std::string::npos || at == 0) continue;
            if (option.letter != 0 && line.compare(at, 4, std::string("-") + option.letter + ", ") == 0) at += 4;
            if (line.compare(at, form.size(), form) == 0 &&
                (line.size() == at + form.size() || line[at + form.size()] == ' '))
                listed = line;
        }
        ASSERT_FALSE(listed.empty()) << "the README does not list " << form;
        if (option.store != nullptr) {
            EXPECT_NE(listed.find(range(option)), std::string::npos) << listed;
        }
    }
}

// The completion takes the options from --help, which the table writes; the
// values it suggests are for options of the table only.
TEST(OptionTable, IsWhatTheCompletionKnows) {
    const std::string completion = sourceFile("packaging/bash-completion/plor");
    EXPECT_NE(completion.find("_parse_help"), std::string::npos);
    std::istringstream lines(completion);
    for (std::string line; std::getline(lines, line);) {
        // An arm of the case on the previous word: "--grade | --quiz)".
        const std::size_t arm = line.find_first_not_of(' ');
        if (arm == std::string::npos || line.compare(arm, 2, "--") != 0 || line.back() != ')') continue;
        std::istringstream words(line.substr(arm, line.size() - arm - 1));
        std::vector<std::string> names;
        bool isArm = true;
        for (std::string word; words >> word;) {
            if (word == "|") continue;
            isArm &= word.size() > 2 && word.find_first_not_of("-abcdefghijklmnopqrstuvwxyz") == std::string::npos;
            names.push_back(word);
        }
        if (!isArm) continue;
        for (const std::string& name : names) {
            bool known = false;
            for (const Option& option : options()) known |= longName(option) == name;
            EXPECT_TRUE(known) << name << " in the completion is no option";
        }
    }
}

// The job an option belongs to, as the arguments that ask for it.
std::vector<std::string> jobArguments(const Option& option) {
    if ((option.jobs & ForReport) != 0) return {"t.txt"};
    if ((option.jobs & ForRecord) != 0) return {"--record=13", "t.txt", "o.wav"};
    if ((option.jobs & ForGrade) != 0) return {"--grade=c.txt", "t.txt"};
    // At 40 wpm a minute holds the slots a composed exam needs.
    return {"--compose=1", "--speed=40", "o.txt"};
}

CommandLine readArguments(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "plor");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return readCommandLine(static_cast<int>(arguments.size()), argv.data(), false);
}

TEST(OptionTable, HoldsEveryWholeNumberToItsRange) {
    for (const Option& option : options()) {
        if (option.store == nullptr || option.choosesJob) continue;
        SCOPED_TRACE(longName(option));
        const auto withValue = [&](int value) {
            std::vector<std::string> arguments = jobArguments(option);
            arguments.push_back(longName(option) + "=" + std::to_string(value));
            return readArguments(arguments);
        };
        EXPECT_EQ(withValue(option.min).reading, Reading::Run) << withValue(option.min).error;
        EXPECT_EQ(withValue(option.max).reading, Reading::Run) << withValue(option.max).error;
        for (int outside : {option.min - 1, option.max + 1}) {
            const CommandLine line = withValue(outside);
            EXPECT_EQ(line.reading, Reading::Error);
            EXPECT_EQ(line.error, "invalid value '" + std::to_string(outside) + "' for option '" + longName(option) +
                                      "': " + option.value + " is a whole number with " + std::to_string(option.min) +
                                      " <= " + option.value + " <= " + std::to_string(option.max));
        }
        if (option.shownDefault != nullptr) {
            const int shown = std::stoi(option.shownDefault);
            EXPECT_TRUE(shown >= option.min && shown <= option.max) << "default " << shown;
        }
    }
}

// The seeds' whole ranges are taken, the edge 0 too, and nothing past them.
TEST(OptionTable, TakesEverySeedToItsEdges) {
    const struct {
        std::vector<std::string> arguments;
        bool taken;
        std::uint64_t seed;  // as the command holds it, when taken
    } rows[] = {
        {{"--record=13", "--seed=0", "t.txt", "o.wav"}, true, 0},
        {{"--record=13", "--seed=4294967295", "t.txt", "o.wav"}, true, 4294967295u},
        {{"--record=13", "--seed=4294967296", "t.txt", "o.wav"}, false, 0},
        {{"--record=13", "--seed=-1", "t.txt", "o.wav"}, false, 0},
        {{"--compose=0", "o.txt"}, true, 0},
        {{"--compose=18446744073709551615", "o.txt"}, true, 18446744073709551615u},
        {{"--compose=18446744073709551616", "o.txt"}, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments[0] + " " + row.arguments[1]);
        const CommandLine line = readArguments(row.arguments);
        EXPECT_EQ(line.reading, row.taken ? Reading::Run : Reading::Error) << line.error;
        if (!row.taken) continue;
        const std::uint64_t held =
            line.command.job == Job::Compose ? line.command.compose.seed : line.command.record.band.seed;
        EXPECT_EQ(held, row.seed);
    }
}

// The lines of --help for the option --`name`: from its names to the next
// option's.
std::string helpOf(const std::string& name) {
    std::istringstream help(optionsHelp());
    std::string joined;
    bool in = false;
    for (std::string line; std::getline(help, line);) {
        // An option's line starts within the help's indent; its wrapped
        // lines at it.
        const bool optionLine = line.find_first_not_of(' ') < 20;
        if (optionLine) in = line.find("--" + name + "=") != std::string::npos;
        if (in) joined += line.substr(line.find_first_not_of(' ')) + " ";
    }
    return joined;
}

// Each default the help states is the one a run takes without the option,
// read from what the command line makes of a command without it.
TEST(OptionTable, ShowsTheDefaultsARunTakes) {
    const Command record = readArguments({"--record=5", "t.txt", "o.wav"}).command;
    const Command compose = readArguments({"--compose=1", "o.txt"}).command;
    const Command faded = readArguments({"--record=5", "--fading=8", "t.txt", "o.wav"}).command;
    const Command jammed = readArguments({"--record=5", "--qrm=300", "t.txt", "o.wav"}).command;
    const Command fast = readArguments({"--record=25", "t.txt", "o.wav"}).command;
    const struct {
        const char* option;
        std::string shown;
    } rows[] = {
        {"tone", "(" + std::to_string(record.record.toneHz) + ";"},
        {"rise", "(" + std::to_string(record.record.riseMs) + ";"},
        {"rate", "(" + std::to_string(record::defaultSampleRate(record::AudioFormat::Wav)) + ", MP3 " +
                     std::to_string(record::defaultSampleRate(record::AudioFormat::Mp3)) + ";"},
        {"seed", "(" + std::to_string(record.record.band.seed) + "; 0 to"},
        {"minutes", "(" + std::to_string(compose.compose.minutes) + ";"},
        {"speed", "the composed test's (" + std::to_string(compose.compose.speed) + ";"},
        {"record", "(C: " + std::to_string(record.record.speed.character) + ", or S if S is more)"},
        {"fading", "DEPTH percent (" + std::to_string(faded.record.band.fading.depthPercent) + ";"},
        {"qrm", "DB against it (" + std::to_string(jammed.record.band.qrm.levelDb) + ";"},
    };
    for (const auto& row : rows)
        EXPECT_NE(helpOf(row.option).find(row.shown), std::string::npos)
            << "--" << row.option << " shows no " << row.shown << ": " << helpOf(row.option);
    // Above the default character speed, the overall speed is the character speed.
    EXPECT_EQ(fast.record.speed.character, 25);
}

// --help has a line for every row, and nothing past its width.
TEST(OptionTable, WritesEveryRowIntoTheHelp) {
    const std::string help = optionsHelp();
    for (const Option& option : options()) {
        std::string names = option.letter != 0 ? std::string("  -") + option.letter + ", " : std::string(6, ' ');
        names += longName(option);
        if (option.value != nullptr) names += std::string("=") + option.value;
        EXPECT_NE(help.find(names), std::string::npos) << names;
    }
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79U) << line;
}

}  // namespace
}  // namespace plor
