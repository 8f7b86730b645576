// Whole numbers as every option reads them: the forms refused whatever the
// range, the edges of a range, signs only below zero, and the widest
// numbers without overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/whole_number.hpp"

namespace plor {
namespace {

// Feeds texts to parseWholeNumber with the lowest and highest value allowed, and expects either
// the number or std::nullopt. The first test varies the form of the text, the second the range,
// the third the width of the result type. The last test also calls parseDigits, which takes just
// an upper limit.
TEST(WholeNumbers, AreRefusedInAnyOtherForm) {
    for (const char* bad : {"", "+5", " 5", "5 ", "5x", "0x10", "5.5", "1e1", "-", "--5", "- 5", "5-", "\xd9\xa5",
                            "99999999999999999999999999"}) {
        SCOPED_TRACE(std::string("\"") + bad + "\"");
        // The plain number in "+5" or "5x" would lie within -100 to 100, so the range cannot be
        // what refuses it.
        EXPECT_EQ(parseWholeNumber<int>(bad, -100, 100), std::nullopt);
        EXPECT_EQ(parseWholeNumber<std::uint64_t>(bad, 0, UINT64_MAX), std::nullopt);
    }
}

TEST(WholeNumbers, HoldToTheirRanges) {
    // The low end decides whether a sign is taken: "-0" is 0 from -10 to 40, but refused from 0 to
    // 20. Leading zeros stay decimal, so "0750" is 750.
    const struct {
        const char* text;
        int low, high;
        std::optional<int> value;
    } rows[] = {
        {"200", 200, 3000, 200},
        {"3000", 200, 3000, 3000},
        {"199", 200, 3000, {}},
        {"3001", 200, 3000, {}},
        {"0750", 200, 3000, 750},
        {"0", 0, 20, 0},
        {"-0", 0, 20, {}},
        {"-1", 0, 20, {}},
        {"-10", -10, 40, -10},
        {"-11", -10, 40, {}},
        {"-0", -10, 40, 0},
        {"41", -10, 40, {}},
        {"-30", -30, 10, -30},
        {"-5", -30, -10, {}},
        {"-20", -30, -10, -20},
        {"5", -30, -10, {}},
        {"2147483647", 0, 2147483647, 2147483647},
        {"2147483648", 0, 2147483647, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\" in " + std::to_string(row.low) + " to " +
                     std::to_string(row.high));
        EXPECT_EQ(parseWholeNumber(row.text, row.low, row.high), row.value);
    }
}

TEST(WholeNumbers, ReachTheWidestTypesWithoutOverflow) {
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("18446744073709551615", 0, UINT64_MAX), UINT64_MAX);
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("18446744073709551616", 0, UINT64_MAX), std::nullopt);
    // Ten times the widest value: a product wrapped at 64 bits would be 18446744073709551606,
    // which looks like a number in range.
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("184467440737095516150", 0, UINT64_MAX), std::nullopt);
    EXPECT_EQ(parseWholeNumber<std::uint32_t>("4294967295", 0, UINT32_MAX), UINT32_MAX);
    EXPECT_EQ(parseWholeNumber<std::uint32_t>("4294967296", 0, UINT32_MAX), std::nullopt);
    EXPECT_EQ(parseWholeNumber<std::int64_t>("2097152", 0, 2097152), 2097152);
    // The limit itself is allowed: 8 passes, 9 does not.
    EXPECT_EQ(parseDigits("9", 8), std::nullopt);
    EXPECT_EQ(parseDigits("8", 8), 8U);
}

}  // namespace
}  // namespace plor
