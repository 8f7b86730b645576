// The session's headings and summaries, in the report's fixed-width style
// and as CSV. The report shows a copy's name as the messages do, escaped
// where a terminal would act on it, since a report may go to the console;
// the CSV holds it as typed, quoted.
#include "grade/session_summary.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "grade/sending_report.hpp"
#include "text/shown_text.hpp"

namespace plor::grade {
namespace {

// The width of each numeric column: room for the most errors a grading can
// have, 2^21, with a space before it.
constexpr int NumberWidth = 8;
constexpr std::size_t VerdictWidth = 16;
constexpr std::string_view NotGraded = "not graded";

void writeNumber(OutputStream& out, std::int64_t value, int width) {
    out.writeNumber(static_cast<std::uint64_t>(value), width);
}

void writePadded(OutputStream& out, std::string_view text, std::size_t width) {
    out.write(text);
    for (std::size_t at = text.size(); at < width; ++at) out.put(' ');
}

void writeRightAligned(OutputStream& out, std::string_view text, int width) {
    for (auto at = static_cast<int>(text.size()); at < width; ++at) out.put(' ');
    out.write(text);
}

// `value` with one decimal place, as writeFixed writes it, right-aligned in
// `width` columns.
void writeTenthsRightAligned(OutputStream& out, double value, int width) {
    std::int64_t whole = std::llround((value > 0 ? value : 0) * 10) / 10;
    int columns = 3;  // the last digit, the point and the tenth
    while (whole >= 10) {
        whole /= 10;
        ++columns;
    }
    for (int at = columns; at < width; ++at) out.put(' ');
    writeFixed(out, value, 1);
}

// A spreadsheet reads a cell that begins with one of these as a formula.
bool looksLikeFormula(std::string_view name) {
    return !name.empty() && std::string_view("=+-@\t\r").find(name.front()) != std::string_view::npos;
}

void writeQuoted(OutputStream& out, std::string_view name) {
    out.put('"');
    if (looksLikeFormula(name)) out.put('\'');
    for (char c : name) {
        if (c == '"') out.put('"');
        out.put(c);
    }
    out.put('"');
}

}  // namespace

SessionCopy::Figures figuresOf(const Grading& grading, const GradingRules& rules) {
    std::optional<std::size_t> answers;
    if (grading.quiz) answers = grading.quiz->right;
    return {grading.solidCopy, grading.errors, answers, std::string(verdictText(verdictOf(grading, rules))),
            std::nullopt};
}

void writeCopyHeading(const std::string& name, std::size_t number, std::size_t count, OutputStream& report) {
    report.write("Copy ");
    report.writeNumber(number, 5);
    report.write(" of ");
    report.writeNumber(count, 5);
    report.write(": ");
    report.write(showName(name.c_str()));
    report.write("\n\n");
}

void writeNotGraded(OutputStream& report) { report.write("This copy was not graded.\n"); }

void writeSessionSummary(const std::vector<SessionCopy>& copies, OutputStream& report) {
    // A quiz adds the answers right, a keyed copy (a sending test) its
    // uncorrected errors and the speeds it was sent at; each column is there
    // when one copy has it, and empty for the others.
    bool quizzed = false;
    bool keyed = false;
    for (const SessionCopy& copy : copies) {
        quizzed = quizzed || (copy.figures && copy.figures->answersRight);
        keyed = keyed || (copy.figures && copy.figures->sent);
    }
    report.write("\nSummary of ");
    report.writeNumber(copies.size(), 5);
    report.write(copies.size() == 1 ? " copy:\n\n" : " copies:\n\n");
    int columns = 0;
    for (std::string_view head : {"solid", "from", "errors", "wrong", "missed", "extra"}) {
        writeRightAligned(report, head, NumberWidth);
        ++columns;
    }
    if (quizzed) {
        writeRightAligned(report, "answers", NumberWidth);
        ++columns;
    }
    if (keyed) {
        for (std::string_view head : {"uncorr", "wpm", "chr wpm"}) writeRightAligned(report, head, NumberWidth);
        columns += 3;
    }
    report.write("  ");
    writePadded(report, "verdict", VerdictWidth);
    report.write("  copy\n");
    for (const SessionCopy& copy : copies) {
        if (copy.figures) {
            const SessionCopy::Figures& f = *copy.figures;
            writeNumber(report, f.solidCopy.slots, NumberWidth);
            writeNumber(report, f.solidCopy.firstSlot, NumberWidth);
            writeNumber(report, f.errors.total(), NumberWidth);
            writeNumber(report, f.errors.wrong, NumberWidth);
            writeNumber(report, f.errors.missed, NumberWidth);
            writeNumber(report, f.errors.extra, NumberWidth);
            if (quizzed && f.answersRight)
                writeNumber(report, static_cast<std::int64_t>(*f.answersRight), NumberWidth);
            else if (quizzed)
                writePadded(report, "", NumberWidth);
            if (keyed && f.sent) {
                writeNumber(report, f.sent->uncorrected, NumberWidth);
                writeTenthsRightAligned(report, f.sent->wpm, NumberWidth);
                writeTenthsRightAligned(report, f.sent->characterWpm, NumberWidth);
            } else if (keyed) {
                writePadded(report, "", 3 * NumberWidth);
            }
            report.write("  ");
            writePadded(report, f.verdict, VerdictWidth);
        } else {
            writePadded(report, "", static_cast<std::size_t>(columns * NumberWidth + 2));
            writePadded(report, NotGraded, VerdictWidth);
        }
        report.write("  ");
        report.write(showName(copy.name.c_str()));
        report.put('\n');
    }
}

void writeSummaryCsv(const SessionTest& test, const std::vector<SessionCopy>& copies, OutputStream& csv) {
    csv.write(
        "test,speed,rule,test characters,test slots,copy,solid copy,from slot,errors,wrong,"
        "missed,extra,answers right,verdict,uncorrected errors,speed sent,character speed sent\r\n");
    for (const SessionCopy& copy : copies) {
        writeQuoted(csv, test.name);
        csv.put(',');
        if (test.rules.speed != 0) writeNumber(csv, test.rules.speed, 0);
        csv.put(',');
        writeQuoted(csv, rulesText(test.rules.pass));
        csv.put(',');
        writeNumber(csv, test.characters, 0);
        csv.put(',');
        writeNumber(csv, test.slots, 0);
        csv.put(',');
        writeQuoted(csv, copy.name);
        if (copy.figures) {
            const SessionCopy::Figures& f = *copy.figures;
            for (std::int64_t value : {f.solidCopy.slots, f.solidCopy.firstSlot, f.errors.total(), f.errors.wrong,
                                       f.errors.missed, f.errors.extra}) {
                csv.put(',');
                writeNumber(csv, value, 0);
            }
            csv.put(',');
            if (f.answersRight) writeNumber(csv, static_cast<std::int64_t>(*f.answersRight), 0);
            csv.put(',');
            csv.write(f.verdict);
            csv.put(',');
            if (f.sent) {
                writeNumber(csv, f.sent->uncorrected, 0);
                csv.put(',');
                writeFixed(csv, f.sent->wpm, 1);
                csv.put(',');
                writeFixed(csv, f.sent->characterWpm, 1);
            } else {
                csv.write(",,");
            }
        } else {
            csv.write(",,,,,,,,");
            csv.write(NotGraded);
            csv.write(",,,");
        }
        csv.write("\r\n");
    }
}

}  // namespace plor::grade
