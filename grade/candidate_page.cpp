// The page cut into lines, the answers block kept apart from the copy.
#include "grade/candidate_page.hpp"

namespace plor::grade {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isSpace(text.back()) || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string withZerosAsDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        bool zero = false;
        for (std::string_view written : WrittenZeros) {
            // Near the end of the text substr gives a shorter piece, which cannot equal the whole
            // sequence, so a cut-off zero is copied byte by byte.
            if (text.substr(at, written.size()) == written) {
                out.push_back('0');
                at += written.size();
                zero = true;
                break;
            }
        }
        if (!zero) out.push_back(text[at++]);
    }
    return out;
}

bool isAnswersLine(std::string_view line) {
    std::string_view word = trimmed(line);
    // The second trim lets `Answers :` match too; only one colon is taken off.
    if (!word.empty() && word.back() == ':') word = trimmed(word.substr(0, word.size() - 1));
    constexpr std::string_view Answers = "ANSWERS";
    if (word.size() != Answers.size()) return false;
    for (std::size_t at = 0; at < word.size(); ++at)
        if (foldAscii(word[at]) != Answers[at]) return false;
    return true;
}

NumberedAnswers readNumberedAnswers(std::string_view lines) {
    NumberedAnswers answers;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        std::string_view line = trimmed(lines.substr(0, end));
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
        std::size_t number = 0;
        std::size_t digits = 0;
        // Stopping at three digits keeps the number small: `100.` is read whole and then refused
        // as above MaxAnswers, while `1234.` stops before the 4, which is neither `.` nor `)`, and
        // is skipped.
        while (digits < line.size() && digits < 3 && line[digits] >= '0' && line[digits] <= '9')
            number = number * 10 + static_cast<std::size_t>(line[digits++] - '0');
        if (digits == 0 || digits == line.size() || (line[digits] != '.' && line[digits] != ')'))
            continue;
        if (number < 1 || number > MaxAnswers) continue;
        // The list grows only as far as the highest number seen: a first line `3. X` gives three
        // places, the first two empty. A number given twice keeps its later answer, and a bare
        // `3.` is an empty answer, not a missing one.
        if (answers.byNumber.size() < number) answers.byNumber.resize(number);
        answers.byNumber[number - 1] = std::string(trimmed(line.substr(digits + 1)));
    }
    return answers;
}

bool CandidatePage::addToCopy(std::string_view text) {
    // The text comes here in whole lines, however the page was cut into blocks, so the bytes of a
    // written zero are not split between two calls.
    const std::string read = withZerosAsDigits(text);
    return copy_.add(read);
}

// Lines after an `Answers` line are held back in block_, because a later such line may still send
// them to the copy. At the first one block_ is empty and nothing is added.
bool CandidatePage::takeLine(std::string_view line) {
    if (isAnswersLine(line)) {
        // An earlier block was the copy's after all.
        const bool taken = addToCopy(block_);
        block_.assign(line);
        inAnswers_ = true;
        return taken;
    }
    if (inAnswers_) {
        block_.append(line);
        return true;
    }
    return addToCopy(line);
}

bool CandidatePage::add(const unsigned char* bytes, std::size_t size) {
    const std::string_view block(reinterpret_cast<const char*>(bytes), size);
    std::size_t from = 0;
    for (std::size_t end; (end = block.find('\n', from)) != std::string_view::npos; from = end + 1) {
        line_.append(block.substr(from, end + 1 - from));
        const bool taken = takeLine(line_);
        line_.clear();
        if (!taken) return false;
    }
    // What follows the last line end waits in line_ for the next block, or for finish().
    line_.append(block.substr(from));
    return true;
}

bool CandidatePage::finish() {
    // A second call only repeats the length check, so the last line is not taken twice.
    if (finished_) return !copy_.tooLong();
    finished_ = true;
    if (!line_.empty() && !takeLine(line_)) return false;
    line_.clear();
    if (inAnswers_) {
        // The block opens with the `Answers` line itself, which is skipped. When that line ends
        // the page without a line end, answers_ is still set, to an empty list, which differs from
        // a page with no block.
        const std::size_t firstLineEnd = block_.find('\n');
        answers_ = readNumberedAnswers(firstLineEnd == std::string::npos
                                           ? std::string_view{}
                                           : std::string_view(block_).substr(firstLineEnd + 1));
    }
    return !copy_.tooLong();
}

}  // namespace plor::grade
