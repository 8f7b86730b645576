// The checks of the recording's option values: what passes, what is read
// from it, and the malformed and out-of-range values that are refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "record/record_settings.hpp"

namespace plor::record {
namespace {

struct SpeedCase {
    const char* text;
    std::optional<Speed> expected;
};

TEST(ParseSpeed, ReadsValidSpeedsAndRefusesTheRest) {
    const SpeedCase cases[] = {
        // Without /C the characters go at 15 wpm, or at S when that is faster.
        {"13", Speed{13, 15}},
        {"5", Speed{5, 15}},
        {"15", Speed{15, 15}},
        {"20", Speed{20, 20}},
        {"1", Speed{1, 15}},
        {"60", Speed{60, 60}},
        {"5/18", Speed{5, 18}},
        {"5/5", Speed{5, 5}},
        {"1/60", Speed{1, 60}},
        {"60/60", Speed{60, 60}},
        {"013", Speed{13, 15}},
        {"0", std::nullopt},
        {"61", std::nullopt},
        {"0/15", std::nullopt},
        {"5/61", std::nullopt},
        {"18/5", std::nullopt},  // characters slower than the text
        {"", std::nullopt},
        {"/", std::nullopt},
        {"5/", std::nullopt},
        {"/15", std::nullopt},
        {"5/18/20", std::nullopt},
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5.0", std::nullopt},
        {"1e1", std::nullopt},
        {"5 /18", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"5/99999999999999999999999", std::nullopt},
    };
    for (const SpeedCase& row : cases) {
        SCOPED_TRACE(std::string("SPEED \"") + row.text + "\"");
        std::optional<Speed> speed = parseSpeed(row.text);
        ASSERT_EQ(speed.has_value(), row.expected.has_value());
        if (!speed) continue;
        EXPECT_EQ(speed->overall, row.expected->overall);
        EXPECT_EQ(speed->character, row.expected->character);
    }
}

}  // namespace
}  // namespace plor::record
