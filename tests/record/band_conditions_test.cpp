// The checks of the band conditions' option values: what passes, what is
// read from it, and what is refused (signs where none may go, values past
// their ranges, malformed pairs).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "record/band_conditions.hpp"

namespace plor::record {
namespace {

TEST(ParseFading, ReadsAPeriodAndADepth) {
    struct Case {
        const char* text;
        // An empty optional marks a text that parseFading must refuse; the {} rows below give
        // that.
        std::optional<Fading> expected;
    };
    // The rows sit on both sides of each limit: periods 1 and 120 pass while 0 and 121 fail,
    // depths 1 and 100 pass while 0 and 101 fail. The word "random" counts only in lower case,
    // once, as the last part after a period; "6/random" leaves the depth at its default.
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
        // A mismatch ends the whole test here, so past this line both optionals are filled or both
        // are empty, and the one check of fading below also covers reading row.expected.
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
    // The offset's size must be 20 to 1000 on either side, the level -30 to 10. A plus sign is
    // taken before the offset but not before the level: "+300" passes, "300/+3" does not.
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

TEST(QrmTone, MustLieInTheRangeOfTheTone) {
    EXPECT_TRUE(qrmToneFits(750, Qrm{}));  // no second station
    // The second tone is the first plus the offset, and both ends of its range count as inside:
    // 750 - 550 = 200 fits and 199 does not; 2000 + 1000 = 3000 fits and 3001 does not.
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
    // Noise that is set must be told apart from its value: testing the number itself for nonzero
    // would drop the 0 dB case.
    EXPECT_TRUE(noise.changesSound());
}

}  // namespace
}  // namespace plor::record
