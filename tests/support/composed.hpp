// What the composer's tests share: a composed exam seen as the report sees
// it, and what its writers write.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "compose/compose.hpp"
#include "text/sent_text.hpp"

namespace plor::compose::test {

inline SentText sentOf(std::string_view text) {
    SentText sent;
    EXPECT_TRUE(sent.add(text));
    return sent;
}

/// The sent characters with the filler after each two-slot one, one byte a
/// slot, as the listing shows them: runs of slots are runs of this string.
inline std::string slotsOf(const SentText& sent) {
    std::string slots;
    for (char c : sent.characters()) {
        slots += c;
        if (sentWidth(static_cast<unsigned char>(c)) == 2) slots += Filler;
    }
    return slots;
}

inline ComposedExam composed(std::uint64_t seed, int speed = 5, int minutes = 5) {
    std::optional<ComposedExam> exam = composeExam({seed, speed, minutes});
    EXPECT_TRUE(exam.has_value()) << "seed " << seed << " at " << speed << " wpm, " << minutes << " min";
    return exam ? *exam : ComposedExam{};
}

/// What `write` writes of `exam`, through a real file as plor writes it.
template <class Writer>
std::string written(Writer write, const ComposedExam& exam) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return {};
    {
        OutputStream out(file);
        write(exam, out);
        EXPECT_TRUE(out.flush());
    }
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

}  // namespace plor::compose::test
