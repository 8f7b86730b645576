// The grading report, written row by row as the alignment is walked.
//
// The test's rows are those of the listing, the last one included: a test
// of 25 x k slots ends with an empty row, which is where extra characters
// copied after the last one are marked. Every test row is followed by its
// copy row (an empty line when nothing was copied under it), so the rows
// pair up the same way everywhere.
//
// A two-slot character in the last slot of a row puts its filler in the
// first slot of the next row, in the copy row as in the test row; so a row
// is built with one column more than it shows, and that column opens the
// next row.
#include "grade/grading_report.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "grade/sending_report.hpp"
#include "text/report_head.hpp"
#include "text/shown_text.hpp"

namespace plor::grade {
namespace {

constexpr std::size_t Columns = RowLength + 1;

struct Row {
    SlotCount start = 0;  // the slot of its first column
    std::array<char, Columns> test{};
    std::array<char, Columns> copy{};
    std::array<char, Columns> marks{};
    std::string extras;  // the extra characters marked in this row

    Row() { clearFrom(0); }

    void clearFrom(std::size_t column) {
        for (std::size_t at = column; at < Columns; ++at) test[at] = copy[at] = marks[at] = ' ';
    }

    // Moves on to the next row, taking the filler that spilt into it.
    void next() {
        start += RowLength;
        test[0] = test[RowLength];
        copy[0] = copy[RowLength];
        marks[0] = ' ';
        clearFrom(1);
        extras.clear();
    }
};

std::size_t trimmedSize(const std::array<char, Columns>& line) {
    std::size_t size = RowLength;
    while (size > 0 && line[size - 1] == ' ') --size;
    return size;
}

// The width of the row prefix "%5d ", so that the copy and the marks stand
// under the test's slots however large the row number.
std::size_t prefixWidth(SlotCount start) {
    std::size_t digits = 1;
    for (SlotCount rest = start; rest >= 10; rest /= 10) ++digits;
    return (digits < 5 ? 5 : digits) + 1;
}

void writeIndent(OutputStream& report, std::size_t width) {
    for (std::size_t at = 0; at < width; ++at) report.put(' ');
}

void writeRow(const Row& row, std::size_t testSlots, OutputStream& report) {
    writeRowPrefix(report, row.start);
    report.write(row.test.data(), testSlots);
    report.put('\n');

    const std::size_t indent = prefixWidth(row.start);
    const std::size_t copySize = trimmedSize(row.copy);
    if (copySize > 0) {
        writeIndent(report, indent);
        report.write(row.copy.data(), copySize);
    }
    report.put('\n');

    const std::size_t marksSize = trimmedSize(row.marks);
    if (marksSize == 0) return;
    writeIndent(report, indent);
    report.write(row.marks.data(), marksSize);
    if (!row.extras.empty()) {
        report.write("  [");
        report.write(row.extras);
        report.put(']');
    }
    report.put('\n');
}

void writeNumberTo(OutputStream& report, std::int64_t value, int width) {
    report.writeNumber(static_cast<std::uint64_t>(value), width);
}

// The most characters of a left-out end the report shows; the rest is
// counted.
constexpr std::size_t MaxShownLeftOut = 50;

void writeLeftOut(std::string_view where, std::string_view characters, OutputStream& report) {
    if (characters.empty()) return;
    report.write("Left out ");
    report.write(where);
    report.write(" the copy: ");
    writeNumberTo(report, static_cast<std::int64_t>(characters.size()), 5);
    report.write(characters.size() == 1 ? " character, " : " characters, ");
    report.write(characters.substr(0, MaxShownLeftOut));
    if (characters.size() > MaxShownLeftOut) report.write("...");
    report.put('\n');
}

// The page's head, as written: it is not copy, so it stands apart.
void writeHead(const Grading& grading, OutputStream& report) {
    if (grading.head.empty()) return;
    report.write("\nThe page's head, not graded:\n");
    for (const std::string& line : grading.head) {
        report.write("  ");
        report.write(showName(line.c_str()));
        report.put('\n');
    }
}

void writeNotGradedParts(std::string_view copy, const Grading& grading, OutputStream& report) {
    writeHead(grading, report);
    if (grading.warmUp == 0 && grading.leftBefore == 0 && grading.copyEnd == copy.size()) return;
    report.put('\n');
    if (grading.warmUp > 0) {
        report.write("The warm-up (~) does not count: ");
        writeNumberTo(report, static_cast<std::int64_t>(grading.warmUp), 5);
        report.write(grading.warmUp == 1 ? " character of the test.\n" : " characters of the test.\n");
    }
    writeLeftOut("before", copy.substr(grading.copyWarmUp, grading.leftBefore), report);
    writeLeftOut("after", copy.substr(grading.copyEnd), report);
}

void writeSolidCopyVerdict(bool held, int wpm, OutputStream& report) {
    report.write("Solid copy at ");
    report.writeNumber(static_cast<std::uint64_t>(wpm), 2);
    report.write(" wpm needs ");
    report.writeNumber(static_cast<std::uint64_t>(slotsNeededAt(wpm)), 3);
    report.write(held ? " slots: passed.\n" : " slots: not passed.\n");
}

void writeQuiz(const QuizResult& quiz, OutputStream& report) {
    report.write("\nAnswers:\n");
    for (const AnswerMark& mark : quiz.marks) {
        writeNumberTo(report, static_cast<std::int64_t>(mark.number), 5);
        report.write(mark.right ? ". right  " : ". wrong  ");
        if (mark.given)
            report.write(showName(mark.given->c_str()));
        else
            report.write("(none)");
        if (!mark.right) {
            report.write("  [");
            report.write(showName(mark.key.c_str()));
            report.put(']');
        }
        report.put('\n');
    }
    writeNumberTo(report, static_cast<std::int64_t>(quiz.right), 5);
    report.write(" of ");
    writeNumberTo(report, static_cast<std::int64_t>(quiz.questions()), 0);
    report.write(quiz.questions() == 1 ? " answer right.\n" : " answers right.\n");
}

void writeRuleVerdict(const PassRule& rule, const Grading& grading, const GradingRules& rules, OutputStream& report) {
    const std::optional<bool> held = holds(rule, grading, rules.speed);
    const char* outcome = held && *held ? ": passed.\n" : ": not passed.\n";
    switch (rule.kind) {
        case PassRule::Kind::SolidCopy:
            if (rules.speed != 0) return writeSolidCopyVerdict(held && *held, rules.speed, report);
            report.write("The verdict by solid copy needs the exam's speed (--speed=S).\n");
            return;
        case PassRule::Kind::MaxErrors:
            report.write("At most ");
            writeNumberTo(report, rule.least, 0);
            if (grading.sentErrors) report.write(" uncorrected");
            report.write(rule.least == 1 ? " error" : " errors");
            report.write(outcome);
            return;
        case PassRule::Kind::MinAnswers:
            report.write("At least ");
            writeNumberTo(report, rule.least, 0);
            report.write(rule.least == 1 ? " answer right" : " answers right");
            report.write(outcome);
            return;
    }
}

void writeGradingSummary(const Grading& grading, const GradingRules& rules, bool keyed, OutputStream& report) {
    auto number = [&report](std::int64_t value, int width) { writeNumberTo(report, value, width); };
    report.write("\nLongest solid copy: ");
    number(grading.solidCopy.slots, 5);
    report.write(grading.solidCopy.slots == 1 ? " slot, from slot " : " slots, from slot ");
    number(grading.solidCopy.firstSlot, 5);
    report.write(" of the test.\n");
    if (grading.sentErrors) {
        // One count of errors, the rule's; the listing's marks named apart.
        report.write("Errors: ");
        number(*grading.sentErrors, 5);
        report.write(" uncorrected, as a rule counts them: a split or a run-together is one.\n");
        report.write("Marked in the listing: ");
    } else {
        report.write("Errors: ");
    }
    number(grading.errors.total(), 5);
    report.write(" (");
    number(grading.errors.wrong, 5);
    report.write(" wrong, ");
    number(grading.errors.missed, 5);
    report.write(" missed, ");
    number(grading.errors.extra, 5);
    report.write(" extra) in ");
    number(grading.testCharacters, 5);
    report.write(grading.testCharacters == 1 ? " character (" : " characters (");
    number(grading.testSlots, 5);
    report.write(grading.testSlots == 1 ? " slot) of the test.\n" : " slots) of the test.\n");
    if (grading.quiz)
        writeQuiz(*grading.quiz, report);
    else if (keyed)
        report.write("\nThis copy has no numbered answers: its quiz has no result.\n");
    report.put('\n');
    if (rules.speed != 0 && !grading.sentAtLeast(rules.speed)) {
        report.write("Sent at ");
        writeFixed(report, *grading.sentWpm, 1);
        report.write(" wpm, more than ");
        writeNumberTo(report, std::lround(SentSpeedTolerance * 100), 0);
        report.write(" % under the exam's ");
        writeNumberTo(report, rules.speed, 0);
        report.write(" wpm: no rule passes it.\n");
    }
    for (const PassRule& rule : rules.pass) writeRuleVerdict(rule, grading, rules, report);
    if (rules.pass.size() < 2) return;
    const Verdict verdict = verdictOf(grading, rules);
    if (verdict == Verdict::Passed) report.write("A rule holds: passed.\n");
    if (verdict == Verdict::NotPassed) report.write("No rule holds: not passed.\n");
}

}  // namespace

void writeGradingReport(std::string_view test, std::string_view copy, const Grading& grading, const GradingRules& rules,
                        bool keyed, OutputStream& report, const SendingGrading* sending) {
    writeReportHead(report);
    Row row;
    SlotCount slot = 0;  // the first slot of the next test character
    std::size_t nextTest = 0;
    std::size_t nextCopy = grading.copyFirst();
    auto writeRowsBefore = [&](SlotCount end) {
        for (; end >= row.start + RowLength; row.next()) writeRow(row, RowLength, report);
    };
    // The warm-up stands in the test's rows, marked, with nothing under it.
    for (; nextTest < grading.warmUp; ++nextTest) {
        writeRowsBefore(slot);
        const auto column = static_cast<std::size_t>(slot - row.start);
        const auto testCharacter = static_cast<unsigned char>(test[nextTest]);
        row.test[column] = static_cast<char>(testCharacter);
        row.marks[column] = '~';
        if (sentWidth(testCharacter) == 2) {
            row.test[column + 1] = Filler;
            row.marks[column + 1] = '~';
        }
        slot += sentWidth(testCharacter);
    }

    for (Edit edit : grading.edits) {
        writeRowsBefore(slot);
        const auto column = static_cast<std::size_t>(slot - row.start);
        if (edit == Edit::Extra) {
            row.marks[column] = '+';
            row.extras.push_back(copy[nextCopy++]);
            continue;
        }
        const auto testCharacter = static_cast<unsigned char>(test[nextTest++]);
        const bool twoSlots = sentWidth(testCharacter) == 2;
        row.test[column] = static_cast<char>(testCharacter);
        if (twoSlots) row.test[column + 1] = Filler;
        if (edit == Edit::Missed) {
            row.marks[column] = '^';
        } else {
            const auto copied = static_cast<unsigned char>(copy[nextCopy++]);
            row.copy[column] = static_cast<char>(copied);
            if (twoSlots) row.copy[column + 1] = sentWidth(copied) == 2 ? Filler : ' ';
            if (edit == Edit::Wrong) row.marks[column] = '^';
        }
        slot += twoSlots ? 2 : 1;
    }
    writeRowsBefore(slot);
    writeRow(row, static_cast<std::size_t>(slot - row.start), report);
    writeNotGradedParts(copy, grading, report);
    if (sending != nullptr) writeSendingLines(*sending, report);
    writeGradingSummary(grading, rules, keyed, report);
}

}  // namespace plor::grade
