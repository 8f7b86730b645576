// Every message plor writes on its status stream, and the exit status that
// goes with each outcome. The status stream is standard output, or standard
// error when the report itself goes to standard output, so that the two
// never mix.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "decode/decode_input.hpp"
#include "grade/grading.hpp"
#include "record/recording.hpp"
#include "record/wave_file.hpp"
#include "text/decimal.hpp"

namespace plor::status {

/// Why a key log's line `line` is refused, as a sentence.
std::string badKeyLogLine(std::uint64_t line, decode::KeyLogFault fault);

inline constexpr const char* Usage[] = {
    "\nusage:\n    plor input-filename [output-filename]\n",
    "\n   if output-filename is omitted display appears \n",
    "   on the screen.\n\n",
};
// After a mistake on the command line: the form of today's command line.
inline constexpr const char* ShortUsage = "Usage: plor [OPTION]... INPUT [OUTPUT]\n";
inline constexpr const char* SeeHelp = "Try 'plor --help' for the options.\n";

// What could not be done, for the message "Unable to WHAT, "NAME"!".
inline constexpr const char* OpenInput = "open input file";
inline constexpr const char* ReadInput = "read input file";
inline constexpr const char* OpenCopy = "open copy file";
inline constexpr const char* ReadCopy = "read copy file";
inline constexpr const char* OpenOutput = "open output file";
inline constexpr const char* WriteOutput = "write output file";
inline constexpr const char* RecordInput = "record input file";
inline constexpr const char* GradeInput = "grade input file";
inline constexpr const char* GradeCopy = "grade copy file";
inline constexpr const char* ComposeExam = "compose the exam";
inline constexpr const char* DecodeInput = "decode input file";
inline constexpr const char* OpenSummary = "open summary file";
inline constexpr const char* OpenQuiz = "open quiz file";
inline constexpr const char* WriteQuiz = "write quiz file";
inline constexpr const char* OpenSheet = "open sheet file";
inline constexpr const char* WriteSheet = "write sheet file";
inline constexpr const char* WriteSummary = "write summary file";
// Likewise, for the console, which has no name: "Unable to WHAT!".
inline constexpr const char* OpenConsole = "open console for output";
inline constexpr const char* WriteNotes = "write the notes on unsent characters";
inline constexpr const char* WriteNotesOver = "write the notes over input file";
inline constexpr const char* FinishRun = "finish the run";
inline constexpr const char* LoadMath = "load the math library";
inline constexpr const char* WriteConsole = "write to console";

// Why, where the failure needs saying more.
// The limits below are told from the constants that set them.
inline std::string roundedSize(std::uint64_t bytes) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20, GiB = std::uint64_t{1} << 30;
    return bytes >= GiB ? std::to_string((bytes + GiB / 2) / GiB) + " GiB"
                        : std::to_string((bytes + MiB / 2) / MiB) + " MiB";
}
inline const std::string PastWaveLimitText =
    "Its recording would pass the " + roundedSize(record::MaxWaveDataBytes) + " that a WAV file can hold.";
inline const std::string TooManyToGradeText =
    "It holds more than " + std::to_string(grade::MaxGradedCharacters) + " sent characters.";
inline const std::string TooManyToRecordText =
    "It holds more than " + std::to_string(record::MaxRecordedCharacters) + " sent characters.";
inline const char* const PastWaveLimit = PastWaveLimitText.c_str();
inline const char* const TooManyToGrade = TooManyToGradeText.c_str();
inline const char* const TooManyToRecord = TooManyToRecordText.c_str();
inline constexpr const char* ReadTwice =
    "It is the stream another text of this run is read from, which cannot be read twice.";
inline constexpr const char* NotToATerminal = "A recording is not written to a terminal.";
inline constexpr const char* OutOfMemory = "It needs more memory than the system gives it.";
inline constexpr const char* InternalError = "An internal error stopped it.";
inline constexpr const char* NoCairo =
    "A PDF sheet is drawn by cairo (libcairo2) and finds its font by fontconfig (libfontconfig1), one of "
    "which could not be loaded.";
/// Why a PDF sheet cannot be drawn: its one font is not found.
inline std::string noSheetFont(const char* family, const char* package) {
    return std::string("A PDF sheet is set in ") + family + " (" + package +
           "), which fontconfig does not find; plor sets it in no other font.";
}
/// Why a PDF sheet is refused: SOURCE_DATE_EPOCH gives no date it can hold.
inline std::string badSourceDateEpoch(std::int64_t latest) {
    return "SOURCE_DATE_EPOCH is set, but not to a whole number of seconds from 0 to " + std::to_string(latest) +
           " (the end of the year 9999), the date the sheet would give.";
}
inline constexpr const char* TooManyOpen = "The run has as many files open as the system lets it have.";
inline constexpr const char* NotAudio =
    "It is neither audio that plor reads (WAV, FLAC, Ogg Vorbis, Opus, MP3) nor a key log.";
inline const std::string TooLongToDecodeText =
    "It holds more than the " + std::to_string(decode::MaxSamples) + " samples that plor decodes.";
inline const std::string RateTooLowToDecodeText =
    "Its sample rate is below the " + std::to_string(decode::MinDecodedSampleRate) + " Hz that plor decodes.";
inline const char* const TooLongToDecode = TooLongToDecodeText.c_str();
inline const char* const RateTooLowToDecode = RateTooLowToDecodeText.c_str();
inline constexpr const char* UnreadableCopy = "It could not be read.";
inline constexpr const char* NoAudioReader = "The library that reads audio (libsndfile) could not be loaded.";
inline constexpr const char* AudioNotBuilt =
    "This plor was built without libsndfile: it decodes PCM WAV and key logs only.";
// TooLargeToHold stands beside its limit, in run_sequence.hpp.

inline constexpr const char* AbnormalEnd = "zelk:  abnormal termination.\n";
inline constexpr const char* NormalEnd = "\n\nzelk:  normal termination.\n";

inline constexpr const char* ChangedSinceStart = "It is no longer the file it was when the run began.";
inline constexpr const char* NoConsole =
    "plor has no terminal to show it on: name an output file, or - for standard output.";
inline constexpr const char* CutCopyIntoLinks =
    "The copy into the file, whose other hard links share it, failed part-way; the whole output is kept in";

/// Why the math library would not load: too many files open, or the
/// library itself missing.
const char* whyMathNotLoaded(int error);

/// Why a file would not open, from the system's error number: plor's own
/// sentence for the usual ones, the system's text for the rest, and null
/// for none (0).
const char* whyNotOpened(int error);

enum ExitStatus : int {
    Success = 0,
    Failure = 1,  // also when a status message itself could not be written
    UsageShown = 2,
};

/// Where the messages go, and the outcome of writing them.
class StatusStream {
public:
    explicit StatusStream(std::FILE* out = stdout) : out_(out) {}

    void moveTo(std::FILE* out) { out_ = out; }
    std::FILE* file() const { return out_; }

    /// The usage text, for a command line with no argument at all.
    int tellUsage();
    /// "plor: " and what is wrong with the command line, the usage and where
    /// to find the options.
    int tellOptionError(const char* error);
    /// The help, with the options' lines it is given.
    int tellHelp(const std::string& optionLines);
    int tellVersion();
    /// "Unable to WHAT, "NAME"!" (or "Unable to WHAT!" without a name), an
    /// optional line of why, and the abnormal termination.
    int tellFailure(const char* what, const char* name = nullptr, const char* why = nullptr);
    /// The same message (a null name for none) without the abnormal
    /// termination, for a failure that the job goes on after (a copy of a
    /// session that cannot be read); tellAbnormalEnd ends the run.
    void tellProblem(const char* what, const char* name, const char* why = nullptr);
    int tellAbnormalEnd();
    /// "This recording lasts M minutes at S wpm, characters at C wpm.", with
    /// ", as ENCODING" before the stop for a lossy one (its bit rate), then
    /// the normal end.
    int tellRecordingLength(const DecimalText& minutes, int overallWpm, int characterWpm,
                            const std::string& encoding = "");
    /// "Composed exam SEED: N slots; recorded at W wpm it lasts M minutes.",
    /// the one length the key and the sheet give too, then the normal end.
    int tellComposed(std::uint64_t seed, std::int64_t slots, int wpm, const DecimalText& recorded);
    /// How many characters of the text `name` are not sent, when there are
    /// any: one line, before the recording's length.
    void tellUnsentCount(std::uint64_t count, const char* name);
    /// A recording asked for in a format this build cannot write (`built`
    /// false), or whose library could not be loaded: told as a mistake of
    /// the command line, with the usage text.
    int tellFormatUnavailable(const char* format, bool built);
    /// "Decoded N characters at S wpm, characters at C wpm, tone F Hz.", the
    /// tone left out for a key log (a negative `toneHz`), and ", another
    /// station heard at G Hz" before the stop where `otherToneHz` is one;
    /// then the normal end.
    int tellDecoded(std::uint64_t characters, double overallWpm, double characterWpm, double toneHz,
                    double otherToneHz = 0);
    /// "No Morse code found in NAME.", then the abnormal end.
    int tellNoMorse(const char* name);
    /// A key log's line that is refused, and why.
    int tellBadKeyLogLine(const char* name, std::uint64_t line, decode::KeyLogFault fault);
    /// "NAME ends early: ...", how much it holds of what it promised where
    /// that is known; the decoding goes on with what is there.
    void tellEndsEarly(const char* name, const decode::Shortfall& shortfall);
    int tellNormalEnd();

private:
    int finish(int exitStatus);

    std::FILE* out_;
};

}  // namespace plor::status
