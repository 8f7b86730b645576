// The randomness of the band conditions: the generator against values worked
// out apart from it (an independent model of xoshiro256** seeded by
// splitmix64), its seeds and streams, the bounded Gaussian's moments and
// bound, and the powers of ten and the cosine against the C library's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "record/band_random.hpp"

namespace plor::record {
namespace {

TEST(BandRandom, GivesTheDocumentedGeneratorsBits) {
    struct Case {
        std::uint32_t seed;
        BandStream stream;
        std::uint64_t first[3];
    };
    const Case cases[] = {
        {1, BandStream::Noise, {0x22e65890aaed82dcU, 0x89b053be299bd377U, 0x5e8d257fe6dc7da7U}},
        {0, BandStream::Jitter, {0xd78f81e2d900665aU, 0x6af53adb7c3811c7U, 0x51e692d6e6863397U}},
        {4294967295U, BandStream::QrmText, {0xd6b523adcc6ecf02U, 0xf4732f71cc78bf51U, 0x728e14c6c2057891U}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("seed " + std::to_string(row.seed));
        BandRandom random(row.seed, row.stream);
        for (std::uint64_t expected : row.first) EXPECT_EQ(random.next(), expected);
    }
}

TEST(BandRandom, SeedsAndStreamsStartApart) {
    std::set<std::uint64_t> firsts;
    for (std::uint32_t seed : {0U, 1U, 2U, 3U, 0x80000000U})
        for (BandStream stream :
             {BandStream::Noise, BandStream::Jitter, BandStream::QrmText, BandStream::QrmStart, BandStream::Fading})
            firsts.insert(BandRandom(seed, stream).next());
    EXPECT_EQ(firsts.size(), 25U);
}

TEST(BandRandom, BelowStaysInRangeAndReachesEveryValue) {
    BandRandom random(7, BandStream::QrmText);
    int seen[26] = {};
    for (int i = 0; i < 26000; ++i) {
        std::uint32_t letter = random.below(26);
        ASSERT_LT(letter, 26U);
        ++seen[letter];
    }
    for (int count : seen) EXPECT_NEAR(count, 1000, 150);
}

// Half a million draws: the mean within 3 standard errors of 0, the
// variance within 1 %, the share within one deviation that of the sum of
// six uniforms (0.6742, against a Gaussian's 0.6827), and not a draw past the bound.
TEST(BandGaussian, HasUnitVarianceAndStaysWithinItsBound) {
    BandRandom random(1, BandStream::Noise);
    constexpr int Draws = 500000;
    double sum = 0;
    double squares = 0;
    int withinOne = 0;
    double largest = 0;
    for (int i = 0; i < Draws; ++i) {
        double z = random.gaussian();
        sum += z;
        squares += z * z;
        if (std::fabs(z) < 1) ++withinOne;
        largest = std::max(largest, std::fabs(z));
    }
    EXPECT_NEAR(sum / Draws, 0, 3 / std::sqrt(Draws));
    EXPECT_NEAR(squares / Draws, 1, 0.01);
    EXPECT_NEAR(static_cast<double>(withinOne) / Draws, 0.6742, 0.003);
    EXPECT_LT(largest, BandRandom::GaussianBound);
    EXPECT_GT(largest, 3.0);  // the tails are there
}

TEST(PowerRatio, MatchesTheLibrarysPowerOfTen) {
    for (int db = -100; db <= 100; ++db) {
        SCOPED_TRACE(std::to_string(db) + " dB");
        double expected = std::pow(10.0, db / 10.0);
        // db / 10 is not exact in binary, which costs pow up to 2.3 * |db / 10|
        // units in the last place.
        EXPECT_NEAR(powerRatio(db) / expected, 1.0, 4e-15);
    }
    EXPECT_EQ(powerRatio(0), 1.0);
    EXPECT_EQ(powerRatio(20), 100.0);
    EXPECT_EQ(powerRatio(-10), 0.1);
}

TEST(TurnCosine, MatchesTheLibrarysCosineOverATurn) {
    const double pi = std::acos(-1.0);
    for (std::int64_t period : {std::int64_t{4}, std::int64_t{1000}, std::int64_t{22050 * 7}}) {
        SCOPED_TRACE("period " + std::to_string(period));
        for (std::int64_t phase = 0; phase < period; phase += 1 + period / 997) {
            double turns = static_cast<double>(phase) / static_cast<double>(period);
            ASSERT_NEAR(turnCosine(phase, period), std::cos(2 * pi * turns), 1e-11) << "at " << phase;
        }
    }
    EXPECT_NEAR(turnCosine(0, 8), 1.0, 1e-11);
    EXPECT_NEAR(turnCosine(4, 8), -1.0, 1e-11);
    EXPECT_NEAR(turnCosine(2, 8), 0.0, 1e-11);
}

}  // namespace
}  // namespace plor::record
