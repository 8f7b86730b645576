// The composer's chance: splitmix64 as published, so that a seed gives the
// same numbers on every system, and draws that favour no value.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "compose/random.hpp"

namespace plor::compose {
namespace {

// Three draws in a row from seed 0 pin both the step of the state and the mixing of its bits.
TEST(Random, IsSplitmix64) {
    Random random(0);
    EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4u);
    EXPECT_EQ(random.next(), 0x06C45D188009454Fu);
}

// With 200 draws expected per value, each must come up 101 to 399 times. That is about seven
// standard deviations either way, and the fixed seed makes the outcome repeatable.
TEST(Random, DrawsEveryValueBelowItsCountAboutAsOften) {
    Random random(11);
    for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{26}, std::size_t{1000}}) {
        std::vector<int> drawn(count, 0);
        const int draws = static_cast<int>(count) * 200;
        for (int at = 0; at < draws; ++at) {
            const std::size_t value = random.below(count);
            // Must stop the test here, since the value indexes the vector next.
            ASSERT_LT(value, count);
            ++drawn[value];
        }
        for (int times : drawn) {
            EXPECT_GT(times, 200 / 2);
            EXPECT_LT(times, 200 * 2);
        }
    }
    // Both ends are allowed results; whether they are reached is not checked.
    for (int at = 0; at < 1000; ++at) {
        const int value = random.between(-25, 1);
        ASSERT_GE(value, -25);
        ASSERT_LE(value, 1);
    }
}

TEST(Random, ShufflesIntoAPermutation) {
    Random random(2);
    std::vector<int> items(50);
    std::iota(items.begin(), items.end(), 0);
    std::vector<int> shuffled = items;
    random.shuffle(shuffled);
    // A shuffle may leave the order as it was, but the seed is fixed, so this cannot fail now and
    // then.
    EXPECT_NE(shuffled, items);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, items);
}

}  // namespace
}  // namespace plor::compose
