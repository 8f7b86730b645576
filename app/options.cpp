// The rows of the options' table, and the options' part of --help written
// from them.
#include "app/options.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/whole_number.hpp"
#include "text/alphabet.hpp"

namespace plor {
namespace {

// The rows' three shapes.
constexpr Option flag(const char* name, char letter, const char* help, JobSet jobs, Apply apply) {
    // A null `value` marks an option that takes none, so optionLines writes its name without "=".
    // With `store` null as well, no range is added to its help.
    return {name, letter, nullptr, help, jobs, false, 0, 0, nullptr, nullptr, nullptr, apply};
}
// A whole number's row is known by its `store`: optionLines and allowedValue test that pointer,
// and write the range from `min` and `max` instead of a text of the row's own. A null
// `shownDefault` leaves the default out of the help.
constexpr Option whole(const char* name, const char* value, int min, int max, const char* shownDefault,
                       const char* help, JobSet jobs, Store store) {
    // `allowed` and `apply` stay null. The store returns nothing, so it has no way to refuse a
    // number: the limits in the row are what bounds it.
    return {name, 0, value, help, jobs, false, min, max, shownDefault, store, nullptr, nullptr};
}
// For values that are not a plain int: `allowed` says in words what may be given, and `apply` both
// parses the value and answers whether it was taken. The row keeps bare pointers, so a text passed
// in must live as long as the table.
constexpr Option valued(const char* name, const char* value, const char* allowed, const char* help, JobSet jobs,
                        bool choosesJob, Apply apply) {
    return {name, 0, value, help, jobs, choosesJob, 0, 0, nullptr, nullptr, allowed, apply};
}

// Has the shape of an Apply for rows that have nothing to set in the command; true, as there is no
// value to refuse.
constexpr bool Ignore(Command&, const char*) { return true; }

// A file's name, as typed: anything but the empty string.
bool isName(const char* value) { return *value != '\0'; }

// The parts of the help and of the messages that state a limit or a
// default, built from the constants that set them.
using std::to_string;
// These strings must stay above Options and in this file. The table takes their c_str() while it
// is being initialised, and objects of one source file are initialised in the order they are
// defined; a string moved below the table would be read before it exists. They are const and never
// changed, so the pointers stay good.
const std::string SpeedAllowed =
    "SPEED is S or S/C, whole numbers with " + to_string(record::MinWpm) + " <= S <= C <= " + to_string(record::MaxWpm);
// The default of C depends on S, so it is told within the help's own words and not as a row's
// `shownDefault`.
const std::string SpeedHelp =
    "write OUTPUT as a recording of the text in Morse code; SPEED is S or S/C, the overall and the character "
    "speed in words per minute, " +
    to_string(record::MinWpm) + " <= S <= C <= " + to_string(record::MaxWpm) +
    " (C: " + to_string(record::DefaultCharacterWpm) + ", or S if S is more)";
// Defaults are held as text because `shownDefault` is a string: that lets a default be a
// description, as for the bit rate and the sample rate, and not just one number.
const std::string ToneDefault = to_string(record::DefaultToneHz);
const std::string RiseDefault = to_string(record::DefaultRiseMs);
const std::string BitrateDefaults = record::describeDefaultBitrates();
const std::string RateDefaults = record::describeDefaultRates();
// A length in hundredths of a unit or a dit, as the fist's limits hold it.
std::string ofHundredths(int hundredths) {
    // Takes a length that is not negative. 300 gives "3", 350 gives "3.5" and 305 gives "3.05".
    const std::string whole = to_string(hundredths / 100);
    const int rest = hundredths % 100;
    if (rest == 0) return whole;
    // Adding 100 and dropping the first digit keeps a leading zero: a rest of 5 becomes "105",
    // then "05", where to_string(5) would turn 3.05 into 3.5.
    const std::string digits = to_string(100 + rest).substr(1);
    // A zero at the end is dropped, so "50" is written as "5". The digits are never "00", since a
    // rest of 0 has returned already.
    return whole + "." + (digits[1] == '0' ? digits.substr(0, 1) : digits);
}
// `word` shares the lower limit of `char` but has its own upper one. That it must also be longer
// than `char` is said in words, since a range cannot show a rule between two keys.
const std::string FistAllowed =
    "FIST is paddle, average, poor or real, then or instead KEY=VALUE pairs split by commas: dah=" +
    ofHundredths(record::MinDahHundredths) + ".." + ofHundredths(record::MaxDahHundredths) +
    ", weight=" + to_string(record::MinWeightPercent) + ".." + to_string(record::MaxWeightPercent) + ", jitter=0.." +
    to_string(record::MaxFistJitterPercent) + ", char=" + ofHundredths(record::MinCharacterGapHundredths) + ".." +
    ofHundredths(record::MaxCharacterGapHundredths) + ", word=" + ofHundredths(record::MinCharacterGapHundredths) +
    ".." + ofHundredths(record::MaxWordGapHundredths) + " (longer than char), last=0.." +
    to_string(record::MaxLastPercent);
const std::string PassAllowed = "RULE is solid, errors:K (0 <= K <= " + to_string(grade::MaxAllowedErrors) +
                                ") or quiz:K (0 <= K <= " + to_string(grade::MaxAnswers) +
                                "), or several joined by commas";
const std::string FadingAllowed =
    "FADING is PERIOD[/DEPTH][/random], whole numbers with " + to_string(record::MinFadingSeconds) +
    " <= PERIOD <= " + to_string(record::MaxFadingSeconds) + " and " + to_string(record::MinFadingDepthPercent) +
    " <= DEPTH <= " + to_string(record::MaxFadingDepthPercent);
const std::string FadingHelp =
    "the recording's signal fades by DEPTH percent (" + to_string(record::DefaultFadingDepthPercent) + "; " +
    to_string(record::MinFadingDepthPercent) + " to " + to_string(record::MaxFadingDepthPercent) +
    ") once every PERIOD seconds (" + to_string(record::MinFadingSeconds) + " to " +
    to_string(record::MaxFadingSeconds) + "), or at random about as often";
// The limits are those of the offset's size; the sign before it only chooses the side of the tone,
// so no negative limit is shown.
const std::string QrmAllowed = "QRM is [+|-]OFFSET[/DB], whole numbers with " + to_string(record::MinQrmOffsetHz) +
                               " <= OFFSET <= " + to_string(record::MaxQrmOffsetHz) + " and " +
                               to_string(record::MinQrmDb) + " <= DB <= " + to_string(record::MaxQrmDb);
const std::string QrmHelp = "a second station in a recording, OFFSET Hz above the tone (below with -; " +
                            to_string(record::MinQrmOffsetHz) + " to " + to_string(record::MaxQrmOffsetHz) +
                            "), DB against it (" + to_string(record::DefaultQrmDb) + "; " +
                            to_string(record::MinQrmDb) + " to " + to_string(record::MaxQrmDb) + ")";
const std::string SeedAllowed = "N is a whole number with 0 <= N <= " + to_string(record::MaxSeed);
const std::string SeedHelp = "the seed of a recording's random conditions (" + to_string(record::DefaultSeed) +
                             "; 0 to " + to_string(record::MaxSeed) + ")";
// This seed takes the whole range of 64 bits, up to 18446744073709551615, while a recording's seed
// stops at record::MaxSeed. The two limits are separate and so are their texts.
const std::string ComposeSeedAllowed =
    "SEED is a whole number with 0 <= SEED <= " + to_string(std::numeric_limits<std::uint64_t>::max());
// The count follows RequiredSet here and in MinutesHelp, but HelpHead in help.hpp has its 43 and
// the characters written out, so a change of the set needs that text changed by hand.
const std::string ComposeHelp = "write OUTPUT as a new exam text, a QSO holding all " + to_string(RequiredSet.size()) +
                                " characters, as long as the test lasts; SEED is a whole number, and the same "
                                "SEED, speed and minutes give the same text";
// Two ranges stand in this help. optionLines puts the row's own, that of a grading, in place of
// {range}; the narrower one of a composed test is written here, with its default.
const std::string ExamSpeedHelp =
    "the exam's speed in words per minute {range}, which the verdict by solid copy needs; with --compose, the "
    "composed test's (" +
    to_string(compose::ComposeSettings{}.speed) + "; " + to_string(compose::MinSpeed) + " to " +
    to_string(compose::MaxSpeed) + ")";
// Read from a freshly made ComposeSettings, so the help shows whatever default the struct itself
// sets.
const std::string MinutesDefault = to_string(compose::ComposeSettings{}.minutes);
const std::string MinutesHelp = "the minutes a composed test's recording lasts, enough to send the " +
                                to_string(RequiredSet.size()) + " characters";

// Every option, in the order --help shows them. --help and --version are
// read apart: they end the reading at once.
const Option Options[] = {
    flag("unsent", 'u',
         "note on standard error every character of the text that the test does not send, as "
         "FILE:LINE:COLUMN",
         ForEveryText,
         [](Command& command, const char*) {
             // The functions in these rows capture nothing, which is what lets them be kept in the
             // table as plain pointers. What they need comes in as the command and the value.
             command.unsent = true;
             return true;
         }),
    valued("record", "SPEED", SpeedAllowed.c_str(), SpeedHelp.c_str(), ForRecord, true,
           [](Command& command, const char* value) {
               // The command is changed only once the value has been parsed, and false says it was
               // refused. The rows below that can refuse a value keep to this, except the one for
               // the fist.
               auto speed = record::parseSpeed(value);
               if (speed) command.record.speed = *speed;
               return speed.has_value();
           }),
    valued("format", "NAME", "NAME is wav, flac, ogg (or oga), opus or mp3",
           "the recording's format: wav, flac, ogg (or oga), opus or mp3 (without it, OUTPUT's "
           "extension; else wav)",
           ForRecord, false,
           [](Command& command, const char* value) {
               auto format = record::parseAudioFormat(value);
               if (format) command.record.format = *format;
               return format.has_value();
           }),
    whole("bitrate", "KBPS", record::MinBitrateKbps, record::MaxBitrateKbps, BitrateDefaults.c_str(),
          "the bit rate of an Ogg Vorbis, Opus or MP3 recording in kbit/s, the nearest its format has", ForRecord,
          [](Command& command, int kbps) { command.record.bitrateKbps = kbps; }),
    whole("tone", "HZ", record::MinToneHz, record::MaxToneHz, ToneDefault.c_str(),
          "the tone of a recording; with --decode, the tone to look for", ForRecord | ForDecode,
          [](Command& command, int hz) {
              // One option serves two jobs, and it may be typed before the option that chooses
              // between them, so both settings are filled and the job that runs reads its own.
              command.record.toneHz = hz;
              command.decodeToneHz = hz;
          }),
    whole("rate", "HZ", record::MinSampleRate, record::MaxSampleRate, RateDefaults.c_str(),
          "the sample rate of a recording; for MP3 one of MPEG audio's nine", ForRecord,
          [](Command& command, int hz) {
              command.record.sampleRate = hz;
              // Records that a rate was asked for: the number alone could not tell a rate that was
              // typed from the same one standing there by default.
              command.record.sampleRateGiven = true;
          }),
    whole("rise", "MS", record::MinRiseMs, record::MaxRiseMs, RiseDefault.c_str(),
          "the rise and fall of each element of a recording, in milliseconds; 0 is hard keying", ForRecord,
          [](Command& command, int ms) { command.record.riseMs = ms; }),
    whole("noise", "DB", record::MinNoiseDb, record::MaxNoiseDb, nullptr,
          "noise in a recording: DB is the tone's power over the noise's in 2500 Hz", ForRecord,
          [](Command& command, int db) { command.record.band.noiseDb = db; }),
    valued("fading", "PERIOD[/DEPTH][/random]", FadingAllowed.c_str(), FadingHelp.c_str(), ForRecord, false,
           [](Command& command, const char* value) {
               auto fading = record::parseFading(value);
               if (fading) command.record.band.fading = *fading;
               return fading.has_value();
           }),
    valued("qrm", "OFFSET[/DB]", QrmAllowed.c_str(), QrmHelp.c_str(), ForRecord, false,
           [](Command& command, const char* value) {
               auto qrm = record::parseQrm(value);
               if (qrm) command.record.band.qrm = *qrm;
               return qrm.has_value();
           }),
    whole("jitter", "PCT", record::MinJitterPercent, record::MaxJitterPercent, nullptr,
          "a recording as from a hand key: each element and gap off by a random share of a unit, "
          "PCT percent of a unit its deviation",
          ForRecord, [](Command& command, int percent) { command.record.band.jitterPercent = percent; }),
    valued("fist", "FIST", FistAllowed.c_str(),
           "a recording as from a sender's hand: paddle, average, poor or real, then or instead "
           "KEY=VALUE pairs split by commas: dah (dits), weight (%), jitter (% of each length), char "
           "and word (gaps in units), last (% longer last element of a character)",
           ForRecord, false,
           [](Command& command, const char* value) {
               // The result is stored even when parsing fails, so a refused value leaves the fist
               // empty instead of keeping what was there.
               command.record.band.fist = record::parseFist(value);
               return command.record.band.fist.has_value();
           }),
    whole("drift", "S1", record::MinWpm, record::MaxWpm, nullptr, "the recording's speed moves to S1 wpm over the text",
          ForRecord, [](Command& command, int wpm) { command.record.band.driftWpm = wpm; }),
    whole("word-space", "N", record::MinWordSpaceUnits, record::MaxWordSpaceUnits, nullptr,
          "N more units in every word gap of a recording", ForRecord,
          [](Command& command, int units) { command.record.band.wordSpaceUnits = units; }),
    valued("seed", "N", SeedAllowed.c_str(), SeedHelp.c_str(), ForRecord, false,
           [](Command& command, const char* value) {
               // Parsed here and not by a `whole` row, whose limits and store are ints: the seed
               // is an unsigned number of 32 bits, bounded by MaxSeed.
               auto seed = parseWholeNumber<std::uint32_t>(value, 0, record::MaxSeed);
               if (seed) command.record.band.seed = *seed;
               return seed.has_value();
           }),
    valued("grade", "COPY", "COPY is the name of a file, or - for standard input",
           "grade the candidate's copy COPY against the test INPUT: the copy under the listing, the "
           "longest solid copy, the errors, and the verdict; a recording or a key log is decoded "
           "and graded as a sending test; given more than once, a session: each copy graded in "
           "turn, then a summary",
           ForGrade, true,
           [](Command& command, const char* value) {
               // Adds to the list where other options set a single field, so the copies keep the
               // order they were typed in. With two of them the size is 2, and
               // GradeJob::isSession, which asks for more than 1, makes it a session.
               if (isName(value)) command.copies.push_back(value);
               return isName(value);
           }),
    // The speed of the exam, for a grading or a composing; a composed
    // exam's narrower range is checked once the job is known.
    whole("speed", "S", grade::MinExamSpeed, grade::MaxExamSpeed, nullptr, ExamSpeedHelp.c_str(), ForGrade | ForCompose,
          [](Command& command, int wpm) { command.grading.speed = wpm; }),
    valued("pass", "RULE", PassAllowed.c_str(),
           "solid (a minute of solid copy at S, the default), errors:K (at most K errors) or quiz:K "
           "(at least K quiz answers right); rules joined by commas pass a copy when any holds: "
           "solid,quiz:7",
           ForGrade, false,
           [](Command& command, const char* value) {
               auto rules = grade::parsePassRules(value);
               if (rules) command.grading.pass = *rules;
               return rules.has_value();
           }),
    valued("summary", "CSV", "CSV is the name of a file (not -)",
           "also write the summary to the file CSV, for a spreadsheet", ForGrade, false,
           [](Command& command, const char* value) {
               // Refuses `-` as well as the empty name, unlike --quiz and --sheet: the summary
               // goes to a named file.
               if (!isName(value) || isStandardStream(value)) return false;
               command.summary = value;
               return true;
           }),
    valued("compose", "SEED", ComposeSeedAllowed.c_str(), ComposeHelp.c_str(), ForCompose, true,
           [](Command& command, const char* value) {
               // No `whole` row could hold this one, as its upper limit is far beyond an int.
               auto seed = parseWholeNumber<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
               if (seed) command.compose.seed = *seed;
               return seed.has_value();
           }),
    whole("minutes", "M", compose::MinMinutes, compose::MaxMinutes, MinutesDefault.c_str(), MinutesHelp.c_str(),
          ForCompose, [](Command& command, int minutes) { command.compose.minutes = minutes; }),
    whole("month", "M", 1, 12, nullptr,
          "the month of the composed QSO, which gives its weather {range}; without it, drawn with "
          "SEED",
          ForCompose, [](Command& command, int month) { command.compose.month = month; }),
    // A composed exam's key is written there; a grading reads it there.
    valued("quiz", "KEY", "KEY is the name of a file, or - for standard input or output",
           "write the examiner's key to KEY: the exam's head, the test in the report's rows, ten "
           "questions, and last their answers; with --grade, KEY is that file, which the copies' "
           "Answers blocks are graded by",
           ForCompose | ForGrade, false,
           [](Command& command, const char* value) {
               if (isName(value)) command.quiz = value;
               return isName(value);
           }),
    valued("sheet", "SHEET", "SHEET is the name of a file, or - for standard output",
           "write the candidate's sheet to SHEET: the head, fields for name, call and date, a line "
           "for each row of copy, the questions and numbered blanks; a PDF if SHEET ends in .pdf, "
           "else text",
           ForCompose, false,
           [](Command& command, const char* value) {
               if (isName(value)) command.sheet = value;
               return isName(value);
           }),
    valued("paper", "PAPER", "PAPER is a4 or letter",
           "the PDF sheet's paper, a4 or letter (without it, /etc/papersize, else a4)", ForCompose, false,
           [](Command& command, const char* value) {
               // The view makes == compare the characters; on the bare pointers it would compare
               // addresses. The match is exact, so "A4" in capitals is refused.
               const std::string_view name(value);
               if (name == "a4")
                   command.paper = compose::Paper::A4;
               else if (name == "letter")
                   command.paper = compose::Paper::Letter;
               else
                   return false;
               return true;
           }),
    // Chooses its job and takes no value.
    {"decode", 0, nullptr,
     "write the text that the recording or key log INPUT holds: WAV, FLAC, Ogg Vorbis, Opus or MP3, "
     "or lines of 'down MS' / 'up MS' or 'MARK,MS' / 'SPACE,MS'; the speeds, the gaps and the tone "
     "are learnt from it",
     ForDecode, true, 0, 0, nullptr, nullptr, nullptr, Ignore},
    flag("help", 'h', "show this help and exit", ForEveryJob, Ignore),
    flag("version", 'V', "show the version and exit", ForEveryJob, Ignore),
};

constexpr std::size_t OptionCount = sizeof Options / sizeof Options[0];
// Found by their place: help must stay the last row but one and version the last. A new option
// goes above them, or these two references would name the wrong rows.
const Option& HelpOption = Options[OptionCount - 2];
const Option& VersionOption = Options[OptionCount - 1];

// The options' part of --help: each row's names and value, then what it
// does and, for a whole number, its default and range, wrapped at
// HelpWidth columns under HelpIndent.
constexpr std::size_t HelpIndent = 22;
// Replaced in the rows of whole numbers only, and only where it first occurs; in the help of any
// other row it would be printed as it stands.
constexpr std::string_view RangeMark = "{range}";
// The last column a line may fill, counted from 1: with the indent of 22, a line of help has room
// for 57 characters.
constexpr std::size_t HelpWidth = 79;

// Builds the names, completes the help with its range, then wraps it word by word, with `column`
// counting the characters already on the current line. The widths are counted in bytes, so the
// texts of the table need to be plain ASCII to line up.
std::string optionLines(const Option& option) {
    // Six spaces are as wide as "  -u, ", so the long names line up whether or not there is a
    // letter.
    std::string names = option.letter != 0 ? std::string("  -") + option.letter + ", " : std::string(6, ' ');
    names += longName(option);
    if (option.value != nullptr) names += std::string("=") + option.value;
    std::string help = option.help;
    if (option.store != nullptr) {
        std::string range = "(";
        // With a default the range reads "(default; min to max)"; without one, as for --month,
        // just "(1 to 12)".
        if (option.shownDefault != nullptr) range += std::string(option.shownDefault) + "; ";
        range += std::to_string(option.min) + " to " + std::to_string(option.max) + ")";
        // The range stands where the help marks it, else at its end.
        const std::size_t mark = help.find(RangeMark);
        // --month has the mark, so its help reads "which gives its weather (1 to 12); without it,
        // ...". --rise has none and gets its range after the last word.
        if (mark == std::string::npos)
            help += " " + range;
        else
            help.replace(mark, RangeMark.size(), range);
    }
    std::string lines = names;
    std::size_t column = names.size();
    // The names need at least two spaces after them. "      --record=SPEED" is 20 wide, and 20 + 2
    // just fits, so its help starts on the same line; --fading with its long value is 38 wide and
    // stands alone, its help starting on the next line.
    if (column + 2 > HelpIndent) {
        lines += '\n';
        column = 0;
    }
    // Cannot go below zero, which for an unsigned size would ask for a huge string: `column` is at
    // most 20 here, or 0 after the line break.
    lines += std::string(HelpIndent - column, ' ');
    column = HelpIndent;
    std::size_t at = 0;
    bool lineStarted = false;
    while (at < help.size()) {
        // For the last word find gives npos, the largest size there is, so min turns it into the
        // end of the text.
        const std::size_t end = std::min(help.find(' ', at), help.size());
        // Looks into `help` without copying, so `help` must not change while the loop runs; its
        // range is in place by now.
        const std::string_view word(help.data() + at, end - at);
        // The 1 is the space before the word. At column 70 a word of 8 ends at 79 and stays, and
        // one of 9 would end at 80 and moves down. The first word of a line is never moved, so one
        // too long for any line is written whole and leaves no empty line before it.
        if (lineStarted && column + 1 + word.size() > HelpWidth) {
            lines += '\n' + std::string(HelpIndent, ' ');
            column = HelpIndent;
            lineStarted = false;
        }
        // The space is written only once a further word is known to fit, so no wrapped line ends
        // with one.
        if (lineStarted) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        lineStarted = true;
        // Steps over the space. After the last word this is one past the end of the text, which
        // ends the loop.
        at = end + 1;
    }
    return lines + '\n';
}

}  // namespace

// The table holds the names without their dashes; this is where they are added for the help.
std::string longName(const Option& option) { return std::string("--") + option.name; }

// The words that state what an option's value may be. For --month they are built from the row: "M
// is a whole number with 1 <= M <= 12".
std::string allowedValue(const Option& option) {
    // A row without a store must have its `allowed` text, since a string cannot be made from a
    // null pointer. The flags and --decode have neither, so this is to be asked only of options
    // that take a value.
    if (option.store == nullptr) return option.allowed;
    const std::string value = option.value;
    return value + " is a whole number with " + std::to_string(option.min) + " <= " + value +
           " <= " + std::to_string(option.max);
}

// The first row and one past the last, as a range-based loop wants them. The rows themselves are
// not copied: they are the table above, which lasts as long as the program.
OptionTable options() { return {Options, Options + OptionCount}; }
const Option& helpOption() { return HelpOption; }
const Option& versionOption() { return VersionOption; }

// Goes through the rows in the table's order, so moving a row moves its lines in --help. Each row
// ends with its own newline, so nothing is put between them.
std::string optionsHelp() {
    std::string help;
    for (const Option& option : Options) help += optionLines(option);
    return help;
}

}  // namespace plor
