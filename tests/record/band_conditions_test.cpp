// The checks of the band conditions' option values: what passes, what is
// read from it, and what is refused (signs where none may go, values past
// their ranges, malformed pairs).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "record/band_conditions.hpp"

namespace plor {
namespace {

struct NumberCase {
    const char* text;
    std::optional<int> expected;
};

TEST(ParseNoiseDb, ReadsSignedDecibelsFromMinusTenToForty) {
    const NumberCase cases[] = {
        {"-10", -10}, {"0", 0},     {"-0", 0},      {"7", 7},       {"40", 40},     {"040", 40},
        {"-11", {}},  {"41", {}},   {"+5", {}},     {"", {}},       {"-", {}},      {"--5", {}},
        {"5dB", {}},  {" 5", {}},   {"5.5", {}},    {"1e1", {}},    {"99999999999999999999", {}},
    };
    for (const NumberCase& row : cases) {
        SCOPED_TRACE(std::string("DB \"") + row.text + "\"");
        EXPECT_EQ(parseNoiseDb(row.text), row.expected);
    }
}

TEST(ParseSeed, ReadsAnyUnsigned32BitNumber) {
    EXPECT_EQ(parseSeed("0"), 0U);
    EXPECT_EQ(parseSeed("42"), 42U);
    EXPECT_EQ(parseSeed("4294967295"), 4294967295U);
    for (const char* bad : {"4294967296", "99999999999999999999999", "-1", "+1", "", "1 ", "0x10"}) {
        SCOPED_TRACE(std::string("SEED \"") + bad + "\"");
        EXPECT_FALSE(parseSeed(bad).has_value());
    }
}

TEST(ParseFading, ReadsAPeriodAndADepth) {
    struct Case {
        const char* text;
        std::optional<Fading> expected;
    };
    const Case cases[] = {
        {"8", Fading{8, DefaultFadingDepthPercent, false}},
        {"1/1", Fading{1, 1, false}},
        {"120/100", Fading{120, 100, false}},
        {"10/50", Fading{10, 50, false}},
        {"10/50/random", Fading{10, 50, true}},
        {"6/random", Fading{6, DefaultFadingDepthPercent, true}},
        {"random", {}},
        {"/random", {}},
        {"6/50/random/random", {}},
        {"6/random/50", {}},
        {"6/Random", {}},
        {"0", {}},
        {"121", {}},
        {"10/0", {}},
        {"10/101", {}},
        {"10/", {}},
        {"/50", {}},
        {"10/50/2", {}},
        {"-10", {}},
        {"10.5", {}},
        {"", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string("FADING \"") + row.text + "\"");
        std::optional<Fading> fading = parseFading(row.text);
        ASSERT_EQ(fading.has_value(), row.expected.has_value());
        if (!fading) continue;
        EXPECT_EQ(fading->periodSeconds, row.expected->periodSeconds);
        EXPECT_EQ(fading->depthPercent, row.expected->depthPercent);
        EXPECT_EQ(fading->random, row.expected->random);
    }
}

TEST(ParseQrm, ReadsASignedOffsetAndALevel) {
    struct Case {
        const char* text;
        std::optional<Qrm> expected;
    };
    const Case cases[] = {
        {"300", Qrm{300, DefaultQrmDb}},
        {"+300", Qrm{300, DefaultQrmDb}},
        {"-300", Qrm{-300, DefaultQrmDb}},
        {"20/-30", Qrm{20, -30}},
        {"-1000/10", Qrm{-1000, 10}},
        {"150/0", Qrm{150, 0}},
        {"19", {}},  // too close to tell apart
        {"-19", {}},
        {"0", {}},
        {"1001", {}},
        {"-1001", {}},
        {"300/-31", {}},
        {"300/11", {}},
        {"300/+3", {}},
        {"300/", {}},
        {"/-6", {}},
        {"300/-6/1", {}},
        {"+-300", {}},
        {"", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string("QRM \"") + row.text + "\"");
        std::optional<Qrm> qrm = parseQrm(row.text);
        ASSERT_EQ(qrm.has_value(), row.expected.has_value());
        if (!qrm) continue;
        EXPECT_EQ(qrm->offsetHz, row.expected->offsetHz);
        EXPECT_EQ(qrm->levelDb, row.expected->levelDb);
    }
}

TEST(ParseKeying, ReadsJitterAndWordSpaceInTheirRanges) {
    EXPECT_EQ(parseJitterPercent("1"), 1);
    EXPECT_EQ(parseJitterPercent("18"), MaxJitterPercent);
    EXPECT_EQ(parseWordSpaceUnits("1"), 1);
    EXPECT_EQ(parseWordSpaceUnits("50"), MaxWordSpaceUnits);
    for (const char* bad : {"0", "19", "-5", "", "5%"}) {
        SCOPED_TRACE(std::string("JITTER \"") + bad + "\"");
        EXPECT_FALSE(parseJitterPercent(bad).has_value());
    }
    for (const char* bad : {"0", "51", "-1", "", "2.5"}) {
        SCOPED_TRACE(std::string("WORD SPACE \"") + bad + "\"");
        EXPECT_FALSE(parseWordSpaceUnits(bad).has_value());
    }
}

TEST(QrmTone, MustLieInTheRangeOfTheTone) {
    EXPECT_TRUE(qrmToneFits(750, Qrm{}));  // no second station
    EXPECT_TRUE(qrmToneFits(750, Qrm{-550, 0}));
    EXPECT_FALSE(qrmToneFits(750, Qrm{-551, 0}));
    EXPECT_TRUE(qrmToneFits(2000, Qrm{1000, 0}));
    EXPECT_FALSE(qrmToneFits(2001, Qrm{1000, 0}));
}

TEST(BandConditions, AreOffByDefault) {
    BandConditions none;
    EXPECT_FALSE(none.changesSound());
    EXPECT_FALSE(none.changesTiming());
    BandConditions noise;
    noise.noiseDb = 0;  // 0 dB is noise as loud as the tone, not no noise
    EXPECT_TRUE(noise.changesSound());
}

}  // namespace
}  // namespace plor
