// The quiz graded: each of the candidate's numbered answers against the
// key's, after folding case, spaces and written zeros, so that `Penrith,
// Cumbria` is `PENRITH,CUMBRIA` and `1Ø W` is `10 W`.
//
// A key's answer may give the other forms an examiner accepts after it,
// each after ` | `: `1. M3IAW/QRP | M3IAW`, `9. 30 KM NW OF CARDIFF |
// CARDIFF`. The first form is the answer as the text gives it; the composer
// writes the others, and an examiner may add more by hand. A given answer
// that is any one of them is right.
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
    std::string key;  // the key's line after its number: every form, as written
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

/// What separates a key's accepted forms of one answer.
inline constexpr char FormSeparator = '|';

/// The forms a key's answer accepts, each without the spaces around it.
[[nodiscard]] std::vector<std::string_view> acceptedForms(std::string_view key);

/// The candidate's `given` answers against the `key`'s, question by question
/// (each number the key has an answer for).
[[nodiscard]] QuizResult gradeAnswers(const NumberedAnswers& key, const NumberedAnswers& given);

}  // namespace plor::grade
