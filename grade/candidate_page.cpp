// The page cut into its head, its copy and its answers.
#include "grade/candidate_page.hpp"

#include <utility>

namespace plor::grade {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalFolded(std::string_view text, std::string_view capitals) {
    if (text.size() != capitals.size()) return false;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (foldAscii(text[at]) != capitals[at]) return false;
    return true;
}

// The number that opens an answer, at a word's start: 1 to MaxAnswers, then
// `.` or `)` (a decimal such as `1.5` is no number of a question), or then a
// space and more (bare, as `1 VK5VP`).
struct Marker {
    std::size_t number = 0;
    std::size_t end = 0;  // where the answer after it starts
    bool punctuated = false;
};

std::optional<Marker> markerAt(std::string_view line, std::size_t at) {
    std::size_t end = at;
    std::size_t number = 0;
    while (end < line.size() && end - at < 3 && isDigit(line[end]))
        number = number * 10 + static_cast<std::size_t>(line[end++] - '0');
    if (end == at || number < 1 || number > MaxAnswers || end == line.size()) return std::nullopt;
    if (line[end] == '.' || line[end] == ')') {
        if (line[end] == '.' && end + 1 < line.size() && isDigit(line[end + 1])) return std::nullopt;
        return Marker{number, end + 1, true};
    }
    if (line[end] != ' ' && line[end] != '\t') return std::nullopt;
    if (trimmed(line.substr(end)).empty()) return std::nullopt;
    return Marker{number, end, false};
}

// The answers of one line. Its first number must be above `last` unless any
// will do (in a block under its heading, as numbered by hand); the answers
// after it on the line are numbered as the first is, with a higher number
// and a `.` or `)`, or the next number bare. Returns how many the line holds, 0 when it does not
// start with one; `first` is the first one's marker.
std::size_t readAnswerLine(std::string_view line, std::size_t last, bool anyFirst, NumberedAnswers& answers,
                           Marker& first) {
    line = trimmed(line);
    std::optional<Marker> marker = markerAt(line, 0);
    if (!marker || (!anyFirst && marker->number <= last)) return 0;
    first = *marker;
    std::size_t count = 0;
    while (marker) {
        // The next answer's number, at a word's start after this answer.
        std::optional<Marker> next;
        std::size_t nextAt = line.size();
        for (std::size_t at = marker->end; at < line.size(); ++at) {
            if (at == 0 || !isSpace(line[at - 1]) || isSpace(line[at])) continue;
            next = markerAt(line, at);
            // Written as the line's first: `9. 10 W` is one answer.
            if (next && next->punctuated == first.punctuated &&
                (next->punctuated ? next->number > marker->number : next->number == marker->number + 1)) {
                nextAt = at;
                break;
            }
            next.reset();
        }
        if (answers.byNumber.size() < marker->number) answers.byNumber.resize(marker->number);
        answers.byNumber[marker->number - 1] = std::string(trimmed(line.substr(marker->end, nextAt - marker->end)));
        ++count;
        marker = next;
    }
    return count;
}

// Whether a head line holds no word the test sends: no word of two
// characters or more that stands anywhere in the test's characters.
bool sendsNothingOf(std::string_view line, std::string_view test) {
    SentText words;
    if (!words.add(line)) return false;
    const std::string_view characters = words.characters();
    for (std::size_t start = 0; start < characters.size();) {
        std::size_t end = start + 1;
        while (end < characters.size() && words.gapBefore(end) != Gap::Word) ++end;
        const std::string_view word = characters.substr(start, end - start);
        if (word.size() < 2 || test.find(word) != std::string_view::npos) return false;
        start = end;
    }
    return !characters.empty();
}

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
    if (!word.empty() && word.back() == ':') word = trimmed(word.substr(0, word.size() - 1));
    return equalFolded(word, "ANSWERS");
}

bool isHeadLine(std::string_view line) {
    const std::string_view text = trimmed(line);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view label = trimmed(text.substr(0, colon));
    for (std::string_view known : HeadLabels)
        if (equalFolded(label, known)) return true;
    return false;
}

NumberedAnswers readNumberedAnswers(std::string_view lines) {
    NumberedAnswers answers;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        Marker first;
        readAnswerLine(lines.substr(0, end), 0, true, answers, first);
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    }
    return answers;
}

std::string_view CandidatePage::lineAt(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(start, ends_[index] - start);
}

std::string_view CandidatePage::copyText() const {
    const std::size_t start = copyFirst_ == 0 ? 0 : ends_[copyFirst_ - 1];
    const std::size_t end = copyEnd_ == 0 ? 0 : ends_[copyEnd_ - 1];
    return std::string_view(text_).substr(start, end > start ? end - start : 0);
}

bool CandidatePage::takeLine(std::string_view line) {
    for (char c : line)
        if (classify(static_cast<unsigned char>(c)) != CharClass::NotCounted) ++counted_;
    if (counted_ > most_) {
        tooLong_ = true;
        return false;
    }
    text_.append(withZerosAsDigits(line));
    ends_.push_back(text_.size());
    return true;
}

bool CandidatePage::add(const unsigned char* bytes, std::size_t size) {
    if (tooLong_) return false;
    const std::string_view block(reinterpret_cast<const char*>(bytes), size);
    std::size_t from = 0;
    for (std::size_t end; (end = block.find('\n', from)) != std::string_view::npos; from = end + 1) {
        line_.append(block.substr(from, end + 1 - from));
        const bool taken = takeLine(line_);
        line_.clear();
        if (!taken) return false;
    }
    line_.append(block.substr(from));
    return true;
}

bool CandidatePage::finish() {
    if (finished_) return !tooLong_;
    finished_ = true;
    if (!line_.empty() && !takeLine(line_)) return false;
    line_.clear();
    const std::size_t lines = ends_.size();
    copyEnd_ = lines;

    // Under the last Answers heading, every numbered line is an answer.
    for (std::size_t index = lines; index-- > 0;) {
        if (!isAnswersLine(lineAt(index))) continue;
        copyEnd_ = index;
        const std::size_t start = ends_[index];
        answers_ = readNumberedAnswers(std::string_view(text_).substr(start));
        break;
    }
    if (!answers_ && read_ == AnswersRead::AfterCopy) {
        // Without one, the numbered lines that end the page, numbered upwards.
        std::size_t start = lines;
        while (start > 0) {
            const std::string_view line = trimmed(lineAt(start - 1));
            if (!line.empty() && !markerAt(line, 0)) break;
            --start;
        }
        NumberedAnswers block;
        std::size_t blockStart = start;
        std::size_t count = 0;
        std::size_t last = 0;
        Marker first;
        for (std::size_t index = start; index < lines; ++index) {
            const std::string_view line = lineAt(index);
            if (trimmed(line).empty()) continue;
            Marker opening;
            NumberedAnswers more = block;
            std::size_t found = readAnswerLine(line, last, false, more, opening);
            if (found == 0) {
                // Numbered from the start again: what came before was copy.
                more = NumberedAnswers{};
                found = readAnswerLine(line, 0, true, more, opening);
                blockStart = index;
                count = 0;
            }
            if (count == 0) first = opening;
            block = std::move(more);
            count += found;
            last = block.byNumber.size();
        }
        const bool fromOne = count > 0 && first.number == 1 && (count >= 2 || first.punctuated);
        if (fromOne || count >= 3) {
            copyEnd_ = blockStart;
            answers_ = std::move(block);
        }
    }
    copy_ = SentText(SentText::MaxCharacters);
    if (!copy_.add(copyText())) tooLong_ = true;
    return !tooLong_;
}

void CandidatePage::readHead(const SentText& test) {
    head_.clear();
    std::size_t index = 0;
    for (; index < copyEnd_; ++index) {
        const std::string_view line = trimmed(lineAt(index));
        if (line.empty()) continue;
        if (head_.size() == MaxHeadLines || line.size() > MaxHeadLineBytes) break;
        if (!isHeadLine(line) && !sendsNothingOf(line, test.characters())) break;
        head_.emplace_back(line);
    }
    // The blank lines before the copy belong to neither.
    if (head_.empty()) return;
    copyFirst_ = index;
    copy_ = SentText(SentText::MaxCharacters);
    if (!copy_.add(copyText())) tooLong_ = true;
}

}  // namespace plor::grade
