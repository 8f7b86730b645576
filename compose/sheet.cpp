// The sheet's layout, and its plain text.
#include "compose/sheet.hpp"

namespace plor::compose {
namespace {

constexpr std::size_t SheetWidth = 72;

}  // namespace

// Both writers walk these lines in order, so a line added here shows in the plain text and in the
// PDF alike. Of each fact only the question is laid out; its answer must not reach this list.
std::vector<SheetLine> layOutSheet(const ComposedExam& exam) {
    using Kind = SheetLine::Kind;
    std::vector<SheetLine> lines;
    lines.push_back({Kind::Title, "Morse code exam " + std::to_string(exam.settings.seed)});
    lines.push_back({Kind::Text, examHead(exam)});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Ruled, "Name:"});
    lines.push_back({Kind::Ruled, "Call:"});
    lines.push_back({Kind::Ruled, "Date:"});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Copy"});
    // Rounds up, so a last row that is only partly filled still gets its rule: at 25 slots a row,
    // 251 slots give (251 + 24) / 25 = 11 rows.
    const SlotCount rows = (exam.slots + RowLength - 1) / RowLength;
    for (SlotCount row = 0; row < rows; ++row) lines.push_back({Kind::Ruled, ""});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Questions"});
    std::size_t number = 0;
    for (const Fact& fact : exam.quiz)
        for (std::string& line : hangingLines(std::to_string(++number) + ". ", fact.question, SheetWidth))
            lines.push_back({Kind::Text, std::move(line)});
    lines.push_back({Kind::Gap, ""});
    lines.push_back({Kind::Heading, "Answers"});
    // Counts again from 1, so that each blank bears the number of its question above.
    for (number = 1; number <= exam.quiz.size(); ++number)
        lines.push_back({Kind::Ruled, std::to_string(number) + "."});
    return lines;
}

void writeTextSheet(const ComposedExam& exam, OutputStream& out) {
    for (const SheetLine& line : layOutSheet(exam)) {
        switch (line.kind) {
        case SheetLine::Kind::Ruled: {
            std::string ruled = line.text.empty() ? "" : line.text + " ";
            // The rule fills what the label leaves: "Name: " takes 6 columns and 66 underscores
            // follow. The subtraction is unsigned, so a ruled line's label must stay under 72
            // characters with its space counted.
            ruled.append(SheetWidth - ruled.size(), '_');
            out.write(ruled);
            break;
        }
        case SheetLine::Kind::Gap: break;
        default: out.write(line.text); break;
        }
        // A Gap writes nothing of its own, so this line feed alone makes it an empty line.
        out.put('\n');
        // A blank line between the ruled lines leaves room to write.
        if (line.kind == SheetLine::Kind::Ruled && line.text.empty()) out.put('\n');
    }
}

bool isPdfSheetName(std::string_view name) {
    // Without this check the subtraction below would wrap for a name of under four characters.
    // ".pdf" alone passes.
    if (name.size() < 4) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return end == ".pdf";
}

// The first line that is neither blank nor a comment decides, and those after it are not read: "#
// paper", then "Letter", gives Letter.
Paper paperNamed(std::string_view papersize) {
    std::size_t at = 0;
    while (at < papersize.size()) {
        std::size_t end = papersize.find('\n', at);
        if (end == std::string_view::npos) end = papersize.size();
        std::string_view line = papersize.substr(at, end - at);
        // Steps past the line feed; after a last line without one this is size + 1, which ends the
        // loop.
        at = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        // Tested after the trimming, so a line of blanks counts as empty and an indented # still
        // starts a comment.
        if (line.empty() || line.front() == '#') continue;
        std::string name(line);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name == "letter" ? Paper::Letter : Paper::A4;
    }
    return Paper::A4;
}

}  // namespace plor::compose
