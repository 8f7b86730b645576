// The answers compared after folding.
#include "grade/answers.hpp"

namespace plor::grade {

// Zeros are replaced over the whole text first, since a written zero takes two or three bytes and
// the loop sees one at a time: `1Ø w` becomes `10 w`, then `10W`.
std::string foldedAnswer(std::string_view answer) {
    std::string folded;
    for (char c : withZerosAsDigits(answer)) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return folded;
}

QuizResult gradeAnswers(const NumberedAnswers& key, const NumberedAnswers& given) {
    QuizResult result;
    for (std::size_t at = 0; at < key.byNumber.size(); ++at) {
        if (!key.byNumber[at]) continue;
        AnswerMark mark;
        mark.number = at + 1;
        mark.key = *key.byNumber[at];
        // Past the end of the given list the answer stays empty, so the question counts as wrong
        // but still gets its mark.
        if (at < given.byNumber.size()) mark.given = given.byNumber[at];
        mark.right = mark.given && foldedAnswer(*mark.given) == foldedAnswer(mark.key);
        if (mark.right) ++result.right;
        result.marks.push_back(std::move(mark));
    }
    return result;
}

}  // namespace plor::grade
