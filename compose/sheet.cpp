// The sheet's layout, and its plain text.
#include "compose/sheet.hpp"

#include <utility>

#include "text/prosign.hpp"

namespace plor::compose {
namespace {

// Paragraphs are wrapped to this many columns and rules are filled out to it, so text and blanks
// end at the same right edge.
constexpr std::size_t SheetWidth = 72;

// What the candidate is told before the test, each a paragraph; the forms
// of the prosigns, one prosign a line, from the one table the grading
// reads them by.
// Each is a paragraph's first words (an indent) and its text.
std::vector<std::pair<std::string, std::string>> instructions() {
    std::vector<std::pair<std::string, std::string>> told = {
        {"", "Write your copy in capital letters on the lines under Copy."},
        {"", "Write a prosign in any of its forms:"},
    };
    // The prosign rows must follow directly on the paragraph that announces them, so they are
    // added here, before the last two instructions.
    for (const ProsignForms& prosign : ProsignsWritten) {
        std::string forms;
        // Empty entries of the table are skipped; the separator depends on what is already joined,
        // so the forms never begin with a space or hold two in a row.
        for (std::string_view form : prosign.written)
            if (!form.empty()) forms += (forms.empty() ? "" : " ") + std::string(form);
        told.push_back({"  " + std::string(prosign.letters) + ": ", forms});
    }
    told.push_back({"", "A zero may be written with a slash through it: it is read as 0."});
    told.push_back({"", "Answer the questions from your own copy."});
    return told;
}

void addParagraph(std::vector<SheetLine>& lines, const std::string& first, const std::string& text) {
    // The loop variable is a non-const reference so that each wrapped line can be moved out of the
    // temporary vector, which lives until the loop ends.
    for (std::string& line : hangingLines(first, text, SheetWidth))
        lines.push_back({SheetLine::Kind::Text, std::move(line)});
}

}  // namespace

// Both the text and the PDF writer draw from this list, so a change here reaches both. Only
// addParagraph wraps; a line pushed directly must fit the width by itself.
std::vector<SheetLine> layOutSheet(const ComposedExam& exam, std::string_view heardMinutes) {
    using Kind = SheetLine::Kind;
    const std::string seed = std::to_string(exam.settings.seed);
    std::vector<SheetLine> lines;
    lines.push_back({Kind::Title, "Morse code exam " + seed});
    lines.push_back({Kind::Text, "Exam " + seed + ": " + std::to_string(exam.settings.speed) + " wpm, " +
                                     std::string(heardMinutes) + " minutes"});
    lines.push_back({Kind::Gap, ""});
    for (const char* field : {"Name:", "Call:", "Date:"}) lines.push_back({Kind::Field, field});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Instructions"});
    for (const auto& [first, paragraph] : instructions()) addParagraph(lines, first, paragraph);
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "For the examiners"});
    for (const char* field : {"Result:", "Initials:"}) lines.push_back({Kind::Field, field});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Copy"});
    // Rounded up, so a last row that is only partly filled still gets its rule: with rows of 25,
    // 125 slots give 5 rows and 126 give 6.
    const SlotCount rows = (exam.slots + RowLength - 1) / RowLength;
    for (SlotCount row = 0; row < rows; ++row) lines.push_back({Kind::Copy, ""});

    // The questions' page, handed out after the transmission: it carries
    // the candidate's name, since it may be collected apart.
    lines.push_back({Kind::Page, ""});
    lines.push_back({Kind::Field, "Name:"});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Questions"});
    // The numbers right-aligned, so that every question and every blank
    // begins in one column, 10. as 1.
    const std::size_t numberWidth = std::to_string(exam.quiz.size()).size() + 1;
    // With ten questions numberWidth is 3, so 1 gives " 1." and 10 gives "10.". The number must
    // not exceed the quiz's size, or the unsigned padding could wrap.
    const auto numbered = [numberWidth](std::size_t number) {
        const std::string label = std::to_string(number) + ".";
        return std::string(numberWidth - label.size(), ' ') + label;
    };
    std::size_t number = 0;
    // Only the question is taken from each fact; its answer must stay off the sheet.
    for (const Fact& fact : exam.quiz) addParagraph(lines, numbered(++number) + " ", fact.question);
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Answers"});
    for (number = 1; number <= exam.quiz.size(); ++number) lines.push_back({Kind::Answer, numbered(number)});
    return lines;
}

void writeTextSheet(const ComposedExam& exam, std::string_view heardMinutes, OutputStream& out) {
    for (const SheetLine& line : layOutSheet(exam, heardMinutes)) {
        switch (line.kind) {
            case SheetLine::Kind::Field:
            case SheetLine::Kind::Answer: {
                std::string ruled = line.text + " ";
                // The label and its space must not pass SheetWidth, since the subtraction is
                // unsigned. "Name: " takes 6 columns and leaves 66 for the rule.
                ruled.append(SheetWidth - ruled.size(), '_');
                out.write(ruled);
                break;
            }
            case SheetLine::Kind::Copy:
                // A blank line above each rule leaves room to write.
                out.put('\n');
                out.write(std::string(SheetWidth, '_'));
                break;
            case SheetLine::Kind::Page: out.put('\f'); break;
            case SheetLine::Kind::Gap: break;
            default: out.write(line.text); break;
        }
        // Ends the line of every kind: a gap is this newline alone, and a form feed is followed by
        // one.
        out.put('\n');
    }
}

bool isPdfSheetName(std::string_view name) {
    // Without this check the subtraction below would wrap for a shorter name, and substr would
    // throw.
    if (name.size() < 4) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".pdf";
}

// The first line that is neither blank nor a comment decides, and nothing after it is read: "#
// default\n Letter\r\n" gives Letter.
Paper paperNamed(std::string_view papersize) {
    std::size_t at = 0;
    while (at < papersize.size()) {
        std::size_t end = papersize.find('\n', at);
        if (end == std::string_view::npos) end = papersize.size();
        std::string_view line = papersize.substr(at, end - at);
        // Moved on before the line is judged, so that the continue below cannot repeat it; after
        // an unterminated last line it passes the end and stops the loop.
        at = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        // Tested after trimming, so an indented # still marks a comment.
        if (line.empty() || line.front() == '#') continue;
        std::string name(line);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name == "letter" ? Paper::Letter : Paper::A4;
    }
    // Reached when the text is empty or holds only blank lines and comments.
    return Paper::A4;
}

}  // namespace plor::compose
