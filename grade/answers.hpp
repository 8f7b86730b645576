// The quiz graded: each of the candidate's numbered answers against the
// key's, after folding case, spaces and written zeros, so that `Penrith,
// Cumbria` is `PENRITH,CUMBRIA` and `1Ø W` is `10 W`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade/candidate_page.hpp"

namespace plor::grade {

/// One question of the key: the candidate's answer as written (nothing when
/// none was given) and whether it is the key's.
struct AnswerMark {
    std::size_t number = 0;
    std::optional<std::string> given;
    std::string key;
    bool right = false;
};

struct QuizResult {
    std::vector<AnswerMark> marks;  // one a question of the key, in order
    std::size_t right = 0;
    std::size_t questions() const { return marks.size(); }
};

/// `answer` as it is compared: ASCII letters in capitals, no whitespace,
/// written zeros as the digit 0; every other byte as it is.
[[nodiscard]] std::string foldedAnswer(std::string_view answer);

/// The candidate's `given` answers against the `key`'s, question by question
/// (each number the key has an answer for).
[[nodiscard]] QuizResult gradeAnswers(const NumberedAnswers& key, const NumberedAnswers& given);

}  // namespace plor::grade
