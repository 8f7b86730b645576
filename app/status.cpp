// The status messages. Each is written with one literal format, and the
// stream is closed at the end so that a message that never arrived, on a
// full disk say, turns the exit status into a failure.
#include "app/status.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/help.hpp"
#include "compose/sheet.hpp"
#include "record/audio_format.hpp"
#include "app/platform.hpp"
#include "text/decimal.hpp"
#include "text/shown_text.hpp"

namespace plor::status {

namespace {

// plor's own words for the reasons a file most often has, the same on
// every system (the system's own texts differ between C libraries).
struct OpenReason {
    // An errno value, the key of the row: whyNotOpened takes the first row whose value equals the
    // error it is given.
    int error;
    const char* why;
};

// The EMFILE and ENFILE rows must hold the TooManyOpen pointer itself, not a copy of its words:
// tellOpenFailure in the run sequence compares the returned pointer with it to tell a full file
// table from a missing console.
constexpr OpenReason OpenReasons[] = {
    {ENOENT, "There is no such file or folder."},
    {ENOTDIR, "A part of its path is no folder."},
    {EISDIR, "It is a folder."},
    {EACCES, "Permission to it is denied."},
    {EPERM, "The system does not permit it."},
    {EROFS, "It is on a file system mounted read-only."},
    {ELOOP, "Its symbolic links go round in a loop."},
    {ENAMETOOLONG, "Its name is longer than the system takes."},
    {ENOSPC, "The disk has no room for it."},
    {EMFILE, TooManyOpen},
    {ENFILE, TooManyOpen},
    {EBADF, "It is a standard stream that was closed when plor started."},
};

}  // namespace

// Looks the error up in OpenReasons first and asks the system only for one not listed. The null
// for 0 makes tellProblem leave out its line of why.
const char* whyNotOpened(int error) {
    if (error == 0) return nullptr;
    for (const OpenReason& reason : OpenReasons)
        if (reason.error == error) return reason.why;
    // Static, so that the returned pointer outlives the call. The next call with an unlisted error
    // overwrites the text, so a caller uses or copies it before asking again.
    static std::string told;
    told = std::strerror(error);
    // The system's text usually comes without a full stop, while the table's sentences end in one:
    // "Input/output error" becomes "Input/output error."
    told += '.';
    return told.c_str();
}

// Any error but the two for too many open files, 0 included, is told as a missing library.
const char* whyMathNotLoaded(int error) {
    return error == EMFILE || error == ENFILE ? TooManyOpen : "The system's math library is not there.";
}

int StatusStream::tellUsage() {
    for (const char* line : Usage) std::fputs(line, out_);
    return finish(UsageShown);
}

// Ends in finish, which closes the stream, so nothing can be told after it. The exit status is 2,
// or 1 when the message was not delivered.
int StatusStream::tellOptionError(const char* error) {
    std::fprintf(out_, "plor: %s\n", error);
    std::fputs(ShortUsage, out_);
    std::fputs(SeeHelp, out_);
    return finish(UsageShown);
}

// The option lines go through fputs, not a format, so a percent sign in them is printed as it
// stands.
int StatusStream::tellHelp(const std::string& optionLines) {
    std::fputs(HelpHead, out_);
    std::fputs(optionLines.c_str(), out_);
    std::fputs(HelpTail, out_);
    return finish(Success);
}

int StatusStream::tellVersion() {
    std::fputs(VersionText, out_);
    std::fputs(record::describeBuiltFormats().c_str(), out_);
    // The other parts a missing library leaves out, each with the library
    // to install, as the README promises the version says.
    std::fputs(compose::pdfSheetBuilt() ? "Writes candidates' sheets as text and PDF.\n"
                                        : "Writes candidates' sheets as text; built without PDF (cairo).\n",
               out_);
    std::fputs(
        decode::audioLibraryBuilt()
            ? "Decodes WAV, FLAC, Ogg Vorbis, Opus, MP3, AIFF and CAF, and key logs.\n"
            : "Decodes WAV and key logs; built without FLAC, Ogg Vorbis, Opus, MP3, AIFF and CAF (libsndfile).\n",
        out_);
    return finish(Success);
}

// Returns Failure whether or not the message arrives. The stream is closed by then, so a step that
// calls this returns its value at once and tells nothing more.
int StatusStream::tellFailure(const char* what, const char* name, const char* why) {
    // A name is shown as the notes show a text: a control or format
    // character in it must not reach a terminal as itself.
    tellProblem(what, name, why);
    return tellAbnormalEnd();
}

// Leaves the stream open, so further messages and one of the closing ones can follow.
void StatusStream::tellProblem(const char* what, const char* name, const char* why) {
    if (name != nullptr)
        std::fprintf(out_, "\nUnable to %s, \"%s\"!\n", what, showName(name).c_str());
    else
        std::fprintf(out_, "\nUnable to %s!\n", what);
    if (why != nullptr) std::fprintf(out_, "%s\n", why);
    std::fputs("\n", out_);
}

int StatusStream::tellAbnormalEnd() {
    std::fputs(AbnormalEnd, out_);
    return finish(Failure);
}

int StatusStream::tellRecordingLength(const DecimalText& minutes, int overallWpm, int characterWpm,
                                      const std::string& encoding) {
    // The precision comes from minutes.size, so no more than that many characters are read from
    // the text; the width of 8 pads on the left, so "12.5" gets four spaces before it. An empty
    // encoding turns both of the last strings empty, and the stop follows "wpm" directly.
    std::fprintf(out_, "This recording lasts %8.*s minutes at %2d wpm, characters at %2d wpm%s%s.\n",
                 static_cast<int>(minutes.size), minutes.text, overallWpm, characterWpm,
                 encoding.empty() ? "" : ", as ", encoding.c_str());
    return tellNormalEnd();
}

int StatusStream::tellComposed(std::uint64_t seed, std::int64_t slots, int wpm, const DecimalText& recorded) {
    // %llu and %lld serve on Windows too: mingw-w64's printf knows them, as
    // the wine cases show.
    std::fprintf(out_, "Composed exam %llu: %lld slots; recorded at %d wpm it lasts %.*s minutes.\n",
                 static_cast<unsigned long long>(seed), static_cast<long long>(slots), wpm,
                 static_cast<int>(recorded.size), recorded.text);
    return tellNormalEnd();
}

// Does not end the run: the stream stays open for the recording's length. A count of 1 gives "1
// character of NAME is not sent", 2 gives "2 characters of NAME are not sent".
void StatusStream::tellUnsentCount(std::uint64_t count, const char* name) {
    if (count == 0) return;
    std::fprintf(out_, "%llu %s of %s %s not sent; --unsent shows where\n", static_cast<unsigned long long>(count),
                 count == 1 ? "character" : "characters", showName(name).c_str(), count == 1 ? "is" : "are");
}

// With `built` true the format is compiled in and only its library failed to load. Either way the
// exit status is that of a usage mistake, not Failure.
int StatusStream::tellFormatUnavailable(const char* format, bool built) {
    const std::string error = built ? std::string("the library that encodes ") + format + " could not be loaded"
                                    : std::string("this plor was built without ") + format +
                                          ", so it cannot record in it (see 'plor --version')";
    return tellOptionError(error.c_str());
}

int StatusStream::tellDecoded(std::uint64_t characters, double overallWpm, double characterWpm, double toneHz,
                              double otherToneHz) {
    std::fprintf(out_, "Decoded %s %s at %.1f wpm, characters at %.1f wpm", std::to_string(characters).c_str(),
                 characters == 1 ? "character" : "characters", overallWpm, characterWpm);
    // The two tests differ at 0: a tone of 0 is still printed, and only a negative one is left
    // out, while another station needs a frequency above 0, so its default of 0 prints nothing.
    if (toneHz >= 0) std::fprintf(out_, ", tone %.0f Hz", toneHz);
    if (otherToneHz > 0) std::fprintf(out_, ", another station heard at %.0f Hz", otherToneHz);
    std::fputs(".\n", out_);
    return tellNormalEnd();
}

int StatusStream::tellNoMorse(const char* name) {
    std::fprintf(out_, "\nNo Morse code found in %s.\n\n", showName(name).c_str());
    return tellAbnormalEnd();
}

std::string badKeyLogLine(std::uint64_t line, decode::KeyLogFault fault) {
    const std::string its = "Its line " + std::to_string(line);
    using decode::KeyLogFault;
    // NoEvent leaves the switch for the sentence after it, which also serves any value without a
    // case. Having no default lets a compiler warn when a new fault is not handled here.
    switch (fault) {
        case KeyLogFault::NoEvent: break;
        case KeyLogFault::MixedForms:
            return its + " mixes the log's two forms: down MS and up MS, or MARK,MS and SPACE,MS, not both.";
        case KeyLogFault::DownWithoutUp: return its + " puts the key down, and no up follows it.";
        case KeyLogFault::UpWithoutDown: return its + " lifts the key, which no down has put down since the last up.";
        case KeyLogFault::OutOfOrder: return its + " gives a time before the time of the event above it.";
        case KeyLogFault::TooLate:
            return its + " gives a time past the " + std::to_string(decode::MaxKeyLogDays) + " days that plor reads.";
    }
    return its + " is no key event (down MS, up MS, MARK,MS or SPACE,MS).";
}

int StatusStream::tellBadKeyLogLine(const char* name, std::uint64_t line, decode::KeyLogFault fault) {
    // The temporary string lives until tellFailure returns, which is long enough for its pointer
    // to be printed.
    return tellFailure(DecodeInput, name, badKeyLogLine(line, fault).c_str());
}

void StatusStream::tellEndsEarly(const char* name, const decode::Shortfall& shortfall) {
    // A promise of 0 is treated like none, which also keeps the percentage below from dividing by
    // zero.
    if (!shortfall.promised || *shortfall.promised == 0) {
        std::fprintf(out_, "%s ends early: it was cut, and what it holds is decoded.\n", showName(name).c_str());
        return;
    }
    // With 750 samples read of 1000 promised, the line ends in "(75.0 %)".
    std::fprintf(out_, "%s ends early: it holds %llu of the %llu samples its header promises (%.1f %%).\n",
                 showName(name).c_str(), static_cast<unsigned long long>(shortfall.read),
                 static_cast<unsigned long long>(*shortfall.promised),
                 100.0 * static_cast<double>(shortfall.read) / static_cast<double>(*shortfall.promised));
}

int StatusStream::tellNormalEnd() {
    std::fputs(NormalEnd, out_);
    return finish(Success);
}

// Every closing message ends here, once per run, since out_ is closed afterwards. An undelivered
// message turns Success or UsageShown into Failure. The flush comes before ferror is read, so that
// an error in writing buffered text is seen, and out_ is examined before fclose, after which it
// may not be used.
int StatusStream::finish(int exitStatus) {
    // A status stream closed at start writes to the null device: what was
    // told never reached anyone.
    bool delivered = std::fflush(out_) == 0 && !std::ferror(out_) && !wasClosedAtStart(out_);
    // The close runs even when delivery has already failed, and can only lower `delivered`, never
    // restore it.
    if (std::fclose(out_) != 0) delivered = false;
    return delivered ? exitStatus : Failure;
}

}  // namespace plor::status
