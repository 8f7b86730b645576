// The sending test's report lines. Figures are rounded by hand, half away
// from zero, so that no locale and no platform's printf changes a report.
#include "grade/sending_report.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "grade/grading_report.hpp"

namespace plor::grade {
namespace {

// The width a slot and the error counts are padded to: the one the grading
// report gives its own counts, so that the whole report reads alike.
constexpr int CountWidth = 5;

// The cast to unsigned means a negative value would come out as a huge number, so callers pass
// counts and slots of 0 or more. A width of 0 writes the digits without padding, as the figures
// inside a sentence need.
void writeCount(OutputStream& report, std::int64_t value, int width) {
    report.writeNumber(static_cast<std::uint64_t>(value), width);
}

void writeSlot(OutputStream& report, SlotCount slot) {
    report.write("Slot ");
    writeCount(report, slot, CountWidth);
    report.write(": ");
}

// The text is left out when it is empty or only spaces, so that no stray blanks stand before the
// code; the code is written either way.
void writeTheirCode(OutputStream& report, const std::string& text, const std::string& code) {
    if (!text.empty() && text.find_first_not_of(' ') != std::string::npos) {
        report.write(text);
        report.put(' ');
    }
    report.write(code);
}

// `first` tells whether a fault would open the list. Split and RunTogether pass false because
// their own words are already written, so each fault follows a comma, as in "split, a missing
// dit"; Wrong passes true and starts with the fault itself.
void writeFaults(OutputStream& report, const SentError& error, bool first) {
    for (ElementFault fault : error.faults) {
        if (!first) report.write(", ");
        report.write(describeFault(fault));
        first = false;
    }
}

// Each case writes only the middle of the line; the slot before it and the full stop after it are
// shared. The switch has no default, so a new kind without a case would give a line with a slot
// and nothing said.
void writeError(OutputStream& report, const SentError& error) {
    writeSlot(report, error.slot);
    switch (error.kind) {
        case SentErrorKind::MissingWordSpace:
            report.write("a missing word space before ");
            report.write(error.test);
            break;
        case SentErrorKind::ExtraWordSpace:
            report.write("an extra word space before ");
            report.write(error.test);
            break;
        case SentErrorKind::Missed:
            writeTheirCode(report, error.test, error.testCode);
            report.write(" missed");
            break;
        case SentErrorKind::Extra:
            report.write("an extra ");
            writeTheirCode(report, error.sent, error.sentCode);
            break;
        case SentErrorKind::Wrong:
        case SentErrorKind::Split:
        case SentErrorKind::RunTogether:
            writeTheirCode(report, error.test, error.testCode);
            report.write(" sent as ");
            writeTheirCode(report, error.sent, error.sentCode);
            report.write(": ");
            // `within` chooses the wording for a word gap inside the group. A split with no
            // element faults then ends right after these words, since the fault list adds nothing.
            if (error.kind == SentErrorKind::Split) report.write(error.within ? "split by a word space" : "split");
            if (error.kind == SentErrorKind::RunTogether)
                report.write(error.within ? "run together across a word space" : "run together");
            writeFaults(report, error, error.kind == SentErrorKind::Wrong);
            break;
    }
    report.write(".\n");
}

void writeCorrection(OutputStream& report, const Correction& correction) {
    writeSlot(report, correction.slot);
    report.write("corrected: ");
    // An error sign can have no word to take back; the line is still written, so that each
    // correction counted in the heading has its own line.
    if (correction.abandoned.empty()) {
        report.write("nothing taken back");
    } else {
        report.write(correction.abandoned);
        report.write(" taken back");
    }
    // When nothing was sent again, this part is dropped and the line ends after what was taken
    // back.
    if (!correction.again.empty()) {
        report.write(", ");
        report.write(correction.again);
        report.write(" sent again");
    }
    report.write(".\n");
}

// A mean in units with one decimal, or `-` where there was none.
void writeMean(OutputStream& report, const LengthSpread& spread, int decimals) {
    // Without a single length the mean is still its initial 0, which would read as a measured
    // figure, so the count decides and not the mean.
    if (spread.count == 0) {
        report.put('-');
        return;
    }
    writeFixed(report, spread.mean, decimals);
}

void writeDeviation(OutputStream& report, const LengthSpread& spread) {
    if (spread.count == 0) {
        report.put('-');
        return;
    }
    writeFixed(report, spread.deviation, 2);
}

// These three lines are written for every sending, with a dash where a figure has nothing to rest
// on, while the lines of writeFist are left out when they have nothing to tell.
void writeSpeedAndTiming(OutputStream& report, const SendingGrading& sending) {
    const FistReport& fist = sending.fist;
    report.write("Speed sent: ");
    writeFixed(report, sending.speed.wpm, 1);
    report.write(" wpm, characters at ");
    writeFixed(report, sending.speed.characterWpm, 1);
    report.write(" wpm.\nTiming: dah ");
    // dahRatio and weightPercent return 0 when one of their kinds was not keyed, so 0 here stands
    // for no figure and becomes a dash.
    if (fist.dahRatio() > 0)
        writeFixed(report, fist.dahRatio(), 2);
    else
        report.put('-');
    report.write(" dits, weight ");
    if (fist.weightPercent() > 0)
        writeFixed(report, fist.weightPercent(), 0);
    else
        report.put('-');
    report.write(" %, gaps ");
    writeMean(report, fist.elementGaps, 1);
    report.write(" / ");
    writeMean(report, fist.characterGaps, 1);
    report.write(" / ");
    writeMean(report, fist.wordGaps, 1);
    report.write(" units.\nSpread: dit ");
    writeDeviation(report, fist.dits);
    report.write(", dah ");
    writeDeviation(report, fist.dahs);
    report.write(", gaps ");
    writeDeviation(report, fist.elementGaps);
    report.write(" / ");
    writeDeviation(report, fist.characterGaps);
    report.write(" / ");
    writeDeviation(report, fist.wordGaps);
    report.write(" units.\n");
}

void writeFist(OutputStream& report, const FistReport& fist) {
    if (fist.hasDrift) {
        report.write("Drift: ");
        writeFixed(report, fist.startWpm, 1);
        report.write(" wpm at the start, ");
        writeFixed(report, fist.endWpm, 1);
        report.write(" wpm at the end.\n");
    }
    if (!fist.mostMistimed.empty()) {
        report.write("Mistimed most often:");
        const char* separator = " ";
        for (const MistimedCharacter& character : fist.mostMistimed) {
            report.write(separator);
            report.write(character.character);
            report.put(' ');
            writeCount(report, character.mistimed, 0);
            report.write(" of ");
            writeCount(report, character.sent, 0);
            separator = ", ";
        }
        report.write(".\n");
    }
    std::size_t named = 0;
    for (const AmbiguousElement& element : fist.ambiguous) {
        // The comparison uses the count before this element, so exactly MaxAmbiguousNamed elements
        // get a line and the loop stops at the next one. With 12 elements, 10 are named and the
        // line after the loop counts 2 more.
        if (named++ == MaxAmbiguousNamed) break;
        report.write("Too ambiguous to call: element ");
        writeCount(report, static_cast<std::int64_t>(element.element), 0);
        report.write(" of ");
        writeCount(report, static_cast<std::int64_t>(element.elements), 0);
        report.write(", ");
        writeFixed(report, element.units, 1);
        report.write(" units, ");
        // An empty test character marks an element of an extra character, which has no character
        // of the test to name.
        if (element.test.empty()) {
            report.write("in an extra character");
        } else {
            report.write("sent for ");
            report.write(element.test);
        }
        report.write(" at slot ");
        writeCount(report, element.slot, 0);
        report.write(".\n");
    }
    // The sizes are unsigned, so this test also keeps the subtraction below from wrapping round
    // when there are fewer elements than the limit.
    if (fist.ambiguous.size() > MaxAmbiguousNamed) {
        report.write("Too ambiguous to call: ");
        writeCount(report, static_cast<std::int64_t>(fist.ambiguous.size() - MaxAmbiguousNamed), 0);
        report.write(" more elements.\n");
    }
}

}  // namespace

void writeFixed(OutputStream& report, double value, int decimals) {
    std::int64_t scale = 1;
    for (int place = 0; place < decimals; ++place) scale *= 10;
    // The value is rounded once, as a whole number of the smallest decimal place, before it is cut
    // in two, so a carry reaches the whole part: 12.96 with one decimal gives 130 and is written
    // 13.0. Zero, negative values and NaN all become 0. writeTenthsRightAligned in the session
    // summary repeats this rounding to count its columns, so the two must change together.
    const std::int64_t scaled = std::llround((value > 0 ? value : 0) * static_cast<double>(scale));
    report.writeNumber(static_cast<std::uint64_t>(scaled / scale), 0);
    if (decimals == 0) return;
    report.put('.');
    std::int64_t fraction = scaled % scale;
    // Digits are taken from the highest place down, which keeps the zeros after the point: 3.02
    // with two decimals leaves a fraction of 2, written as 0 and then 2.
    for (std::int64_t digit = scale / 10; digit > 0; digit /= 10) {
        report.put(static_cast<char>('0' + fraction / digit));
        fraction %= digit;
    }
}

// figuresOf leaves `sent` empty, and filling it is what makes the session summary show the columns
// of a keyed copy.
SessionCopy::Figures sentFiguresOf(const Grading& written, const SendingGrading& sending, const GradingRules& rules) {
    SessionCopy::Figures figures = figuresOf(written, rules);
    figures.sent = SessionCopy::Figures::Sent{sending.uncorrected(), sending.speed.wpm, sending.speed.characterWpm};
    return figures;
}

void writeSendingLines(const SendingGrading& sending, OutputStream& report) {
    report.write("\nSending errors: ");
    writeCount(report, sending.uncorrected(), CountWidth);
    report.write(" uncorrected, ");
    writeCount(report, static_cast<std::int64_t>(sending.corrections.size()), CountWidth);
    report.write(" corrected.\n");
    // Errors and corrections in the test's order; a correction before the
    // errors at its slot, since it was keyed before the word sent again.
    std::size_t nextCorrection = 0;
    const auto& corrections = sending.corrections;
    // This merges two lists, each already in slot order. With errors at slots 13 and 41 and
    // corrections at 41 and 60, the lines come as error 13, correction 41, error 41, and the loop
    // after this one writes correction 60.
    for (const SentError& error : sending.errors) {
        while (nextCorrection < corrections.size() && corrections[nextCorrection].slot <= error.slot)
            writeCorrection(report, corrections[nextCorrection++]);
        writeError(report, error);
    }
    while (nextCorrection < corrections.size()) writeCorrection(report, corrections[nextCorrection++]);
    writeSpeedAndTiming(report, sending);
    writeFist(report, sending.fist);
}

Grading gradeSentCopy(const SentText& test, const SentText& copy, const SendingGrading& sending,
                      AlignmentProgress* progress) {
    // gradeCopy sees only the decoded text, so the keying's errors and speed are added afterwards;
    // they must be in place before a verdict is taken from this grading.
    Grading grading = gradeCopy(test, copy, progress);
    grading.sentErrors = sending.uncorrected();
    grading.sentWpm = sending.speed.wpm;
    return grading;
}

void writeSendingReport(const SentText& test, const SentText& copy, const Grading& written,
                        const SendingGrading& sending, const GradingRules& rules, OutputStream& report) {
    writeGradingReport(test, copy, written, rules, report, false, &sending);
}

}  // namespace plor::grade
