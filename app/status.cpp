// The status messages. Each is written with one literal format, and the
// stream is closed at the end so that a message that never arrived, on a
// full disk say, turns the exit status into a failure.
#include "app/status.hpp"

#include <cerrno>
#include <string>

#include "app/help.hpp"
#include "record/audio_format.hpp"
#include "app/platform.hpp"
#include "text/decimal.hpp"
#include "text/shown_text.hpp"

namespace plor::status {

const char* whyNotOpened(int error) {
    return error == EMFILE || error == ENFILE ? TooManyOpen : nullptr;
}

int StatusStream::tellUsage() {
    for (const char* line : Usage) std::fputs(line, out_);
    return finish(UsageShown);
}

int StatusStream::tellOptionError(const char* error) {
    std::fprintf(out_, "plor: %s\n", error);
    std::fputs(ShortUsage, out_);
    std::fputs(SeeHelp, out_);
    return finish(UsageShown);
}

int StatusStream::tellHelp(const std::string& optionLines) {
    std::fputs(HelpHead, out_);
    std::fputs(optionLines.c_str(), out_);
    std::fputs(HelpTail, out_);
    return finish(Success);
}

int StatusStream::tellVersion() {
    std::fputs(VersionText, out_);
    std::fputs(record::describeBuiltFormats().c_str(), out_);
    return finish(Success);
}

int StatusStream::tellFailure(const char* what, const char* name, const char* why) {
    // A name is shown as the notes show a text: a control or format
    // character in it must not reach a terminal as itself.
    tellProblem(what, name, why);
    return tellAbnormalEnd();
}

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
    std::fprintf(out_, "This recording lasts %8.*s minutes at %2d wpm, characters at %2d wpm%s%s.\n",
                 static_cast<int>(minutes.size), minutes.text, overallWpm, characterWpm,
                 encoding.empty() ? "" : ", as ", encoding.c_str());
    return tellNormalEnd();
}

int StatusStream::tellComposed(std::uint64_t seed, std::int64_t slots, int wpm,
                               const DecimalText& recorded) {
    const DecimalText minutes = formatHundredths(static_cast<std::uint64_t>(slots),
                                                 static_cast<std::uint64_t>(slotsPerMinute(wpm)));
    // %llu and %lld serve on Windows too: mingw-w64's printf knows them, as
    // the wine cases show.
    std::fprintf(out_,
                 "Composed exam %llu: %lld slots, %.*s minutes at %d wpm; recorded at %d wpm it lasts %.*s "
                 "minutes.\n",
                 static_cast<unsigned long long>(seed), static_cast<long long>(slots),
                 static_cast<int>(minutes.size), minutes.text, wpm, wpm, static_cast<int>(recorded.size),
                 recorded.text);
    return tellNormalEnd();
}

void StatusStream::tellUnsentCount(std::uint64_t count, const char* name) {
    if (count == 0) return;
    std::fprintf(out_, "%llu %s of %s %s not sent; --unsent shows where\n", static_cast<unsigned long long>(count),
                 count == 1 ? "character" : "characters", showName(name).c_str(), count == 1 ? "is" : "are");
}

int StatusStream::tellFormatUnavailable(const char* format, bool built) {
    const std::string error = built ? std::string("the library that encodes ") + format + " could not be loaded"
                                    : std::string("this plor was built without ") + format +
                                          ", so it cannot record in it (see 'plor --version')";
    return tellOptionError(error.c_str());
}

int StatusStream::tellDecoded(std::uint64_t characters, double overallWpm, double characterWpm, double toneHz,
                              double otherToneHz) {
    std::fprintf(out_, "Decoded %s characters at %.1f wpm, characters at %.1f wpm", std::to_string(characters).c_str(),
                 overallWpm, characterWpm);
    if (toneHz >= 0) std::fprintf(out_, ", tone %.0f Hz", toneHz);
    if (otherToneHz > 0) std::fprintf(out_, ", another station heard at %.0f Hz", otherToneHz);
    std::fputs(".\n", out_);
    return tellNormalEnd();
}

int StatusStream::tellNoMorse(const char* name) {
    std::fprintf(out_, "\nNo Morse code found in %s.\n\n", showName(name).c_str());
    return tellAbnormalEnd();
}

int StatusStream::tellBadKeyLogLine(const char* name, std::uint64_t line) {
    const std::string why = "Its line " + std::to_string(line) +
                            " is no key event (down MS, up MS, MARK,MS or SPACE,MS).";
    return tellFailure(DecodeInput, name, why.c_str());
}

int StatusStream::tellNormalEnd() {
    std::fputs(NormalEnd, out_);
    return finish(Success);
}

int StatusStream::finish(int exitStatus) {
    // A status stream closed at start writes to the null device: what was
    // told never reached anyone.
    bool delivered = std::fflush(out_) == 0 && !std::ferror(out_) && !wasClosedAtStart(out_);
    if (std::fclose(out_) != 0) delivered = false;
    return delivered ? exitStatus : Failure;
}

}  // namespace plor::status
