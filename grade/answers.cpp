// The answers compared after folding.
#include "grade/answers.hpp"

namespace plor::grade {

// Written zeros span several bytes, so they become the digit 0 before the loop looks at single
// bytes. Whitespace inside the answer goes too: `1Ø w` and `10W` both fold to `10W`.
std::string foldedAnswer(std::string_view answer) {
    std::string folded;
    for (char c : withZerosAsDigits(answer)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return folded;
}

// The views point into the caller's text, which must outlive them. Blank forms are dropped, so `A
// | | B` gives `A` and `B`, and a blank key gives none.
std::vector<std::string_view> acceptedForms(std::string_view key) {
    std::vector<std::string_view> forms;
    for (;;) {
        const std::size_t end = key.find(FormSeparator);
        std::string_view form = key.substr(0, end);
        while (!form.empty() && (form.front() == ' ' || form.front() == '\t')) form.remove_prefix(1);
        while (!form.empty() && (form.back() == ' ' || form.back() == '\t' || form.back() == '\r'))
            form.remove_suffix(1);
        if (!form.empty()) forms.push_back(form);
        if (end == std::string_view::npos) return forms;
        // After a trailing separator this leaves an empty key, and the next pass finds no
        // separator and returns.
        key.remove_prefix(end + 1);
    }
}

namespace {

bool isAccepted(std::string_view given, std::string_view key) {
    const std::string folded = foldedAnswer(given);
    for (std::string_view form : acceptedForms(key))
        if (folded == foldedAnswer(form)) return true;
    return false;
}

}  // namespace

QuizResult gradeAnswers(const NumberedAnswers& key, const NumberedAnswers& given) {
    QuizResult result;
    for (std::size_t at = 0; at < key.byNumber.size(); ++at) {
        // Numbers the key skips get no mark, so they don't count as questions.
        if (!key.byNumber[at]) continue;
        AnswerMark mark;
        mark.number = at + 1;
        mark.key = *key.byNumber[at];
        if (at < given.byNumber.size()) mark.given = given.byNumber[at];
        // The test of `mark.given` comes first because an unanswered question has nothing to
        // dereference; it stays wrong.
        mark.right = mark.given && isAccepted(*mark.given, mark.key);
        if (mark.right) ++result.right;
        result.marks.push_back(std::move(mark));
    }
    return result;
}

}  // namespace plor::grade
