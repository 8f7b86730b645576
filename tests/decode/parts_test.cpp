// The decoding run in parts at once: the key timeline is the same, to the
// bit, whether the parts run one at a time or all at once, and the key's
// model decided in pieces cut at long gaps finds the very timeline of one
// run over the whole recording. Each recording is a few minutes long, so
// that its baseband is several parts and its frames several pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "decode/key_detector.hpp"
#include "support/decode_support.hpp"
#include "text/parts.hpp"

namespace plor::decode {
namespace {

using namespace test;

struct PartsCase {
    const char* name;
    record::Speed speed;
    const char* fist;  // --fist's value; null for the machine's timing
    int driftWpm;
    std::optional<int> noiseDb;
};

void PrintTo(const PartsCase& c, std::ostream* os) {
    *os << c.name << (c.noiseDb ? " at " + std::to_string(*c.noiseDb) + " dB" : std::string(" clean"));
}

Audio recordingOf(const PartsCase& c) {
    record::RecordSettings settings;
    settings.speed = c.speed;
    if (c.fist != nullptr) settings.band.fist = record::parseFist(c.fist);
    settings.band.driftWpm = c.driftWpm;
    settings.band.noiseDb = c.noiseDb;
    settings.band.seed = 11;
    return renderAudio(randomText(11, 300), settings);
}

DetectedKey detectWith(const Audio& audio, std::size_t partsAtOnce, Segmentation segmentation) {
    limitPartsAtOnce(partsAtOnce);
    DetectedKey key = detectKey(audio, std::nullopt, segmentation);
    limitPartsAtOnce(0);
    return key;
}

// The same bytes: every span's start and length compared as doubles with
// ==, and the first span that differs shown.
void expectSameKey(const DetectedKey& a, const DetectedKey& b, const char* what) {
    EXPECT_EQ(std::memcmp(&a.toneHz, &b.toneHz, sizeof a.toneHz), 0) << what << ": tone " << a.toneHz << " and " << b.toneHz;
    ASSERT_EQ(a.timeline.size(), b.timeline.size()) << what;
    for (std::size_t i = 0; i < a.timeline.size(); ++i) {
        const KeySpan& x = a.timeline[i];
        const KeySpan& y = b.timeline[i];
        ASSERT_TRUE(x.start == y.start && x.length == y.length && x.down == y.down)
            << what << ": span " << i << " is " << x.start << " s for " << x.length << " s (" << (x.down ? "down" : "up")
            << ") against " << y.start << " s for " << y.length << " s (" << (y.down ? "down" : "up") << ")";
    }
}

class DecodeInParts : public testing::TestWithParam<PartsCase> {};

TEST_P(DecodeInParts, TheCoresAndThePiecesChangeNothing) {
    const Audio audio = recordingOf(GetParam());
    const DetectedKey alone = detectWith(audio, 1, Segmentation::InPieces);
    ASSERT_FALSE(alone.timeline.empty());
    expectSameKey(alone, detectWith(audio, 0, Segmentation::InPieces), "one part at a time, then all at once");
    expectSameKey(alone, detectWith(audio, 3, Segmentation::InPieces), "one part at a time, then three");
    expectSameKey(alone, detectWith(audio, 0, Segmentation::Whole), "in pieces, then the whole in one run");
}

// Steady and drifting speeds, Farnsworth's long gaps and deep noise, where
// the reading the pieces are cut by is poorest.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeInParts,
    testing::Values(PartsCase{"machine 20", {20, 20}, nullptr, 0, std::nullopt},
                    PartsCase{"average key 18", {18, 18}, "average", 0, -6},
                    PartsCase{"farnsworth 8/20", {8, 20}, nullptr, 0, -9},
                    PartsCase{"slowing 25 to 12", {25, 25}, "average", 12, 0},
                    PartsCase{"real fist 18", {18, 18}, "real", 0, -9}));

}  // namespace
}  // namespace plor::decode
