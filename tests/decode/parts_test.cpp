// The decoding run in parts at once: the key timeline is the same, to the
// bit, whether the parts run one at a time or all at once, and the key's
// model decided in pieces cut at long gaps finds the very timeline of one
// run over the whole recording. Each recording is a few minutes long, so
// that its baseband is several parts and its frames several pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "decode/key_detector.hpp"
#include "support/decode_support.hpp"
#include "base/parts.hpp"

namespace plor::decode {
namespace {

using namespace test;

struct PartsCase {
    const char* name;
    record::Speed speed;
    const char* fist;  // --fist's value; null for the machine's timing
    int driftWpm;
    std::optional<int> noiseDb;
    int fadingSeconds = 0;  // the fading's period; 0: none
    int qrmOffsetHz = 0;    // a second station this far off; 0: none
    double pitchDrift = 0;  // the share the pitch moves by over the recording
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
    settings.band.fading.periodSeconds = c.fadingSeconds;
    settings.band.fading.depthPercent = record::DefaultFadingDepthPercent;
    if (c.qrmOffsetHz != 0) settings.band.qrm = record::Qrm{c.qrmOffsetHz, -6};
    settings.band.seed = 11;
    Audio audio = renderAudio(randomText(11, 300), settings);
    if (c.pitchDrift == 0) return audio;
    // A pitch that drifts, made by reading the recording ever faster (its
    // speed moves by the same small share), so that the pitch is followed.
    std::vector<std::int16_t> drifting;
    const auto n = static_cast<double>(audio.samples.size());
    for (double at = 0; at + 1 < n; at += 1 + c.pitchDrift * at / n) {
        const auto i = static_cast<std::size_t>(at);
        const double share = at - static_cast<double>(i);
        drifting.push_back(
            static_cast<std::int16_t>(std::lround((1 - share) * audio.samples[i] + share * audio.samples[i + 1])));
    }
    audio.samples = std::move(drifting);
    return audio;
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
    EXPECT_EQ(std::memcmp(&a.toneHz, &b.toneHz, sizeof a.toneHz), 0)
        << what << ": tone " << a.toneHz << " and " << b.toneHz;
    ASSERT_EQ(a.timeline.size(), b.timeline.size()) << what;
    for (std::size_t i = 0; i < a.timeline.size(); ++i) {
        const KeySpan& x = a.timeline[i];
        const KeySpan& y = b.timeline[i];
        ASSERT_TRUE(x.start == y.start && x.length == y.length && x.down == y.down)
            << what << ": span " << i << " is " << x.start << " s for " << x.length << " s ("
            << (x.down ? "down" : "up") << ") against " << y.start << " s for " << y.length << " s ("
            << (y.down ? "down" : "up") << ")";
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
// the reading the pieces are cut by is poorest; fading, a second station and
// a drifting pitch (9 Hz over the recording), which the levels and the
// pitch follow in stretches of their own.
INSTANTIATE_TEST_SUITE_P(Table, DecodeInParts,
                         testing::Values(PartsCase{"machine 20", {20, 20}, nullptr, 0, std::nullopt},
                                         PartsCase{"average key 18", {18, 18}, "average", 0, -6},
                                         PartsCase{"farnsworth 8/20", {8, 20}, nullptr, 0, -9},
                                         PartsCase{"slowing 25 to 12", {25, 25}, "average", 12, 0},
                                         PartsCase{"real fist 18", {18, 18}, "real", 0, -9},
                                         PartsCase{"fading 20", {20, 20}, nullptr, 0, 0, 8},
                                         PartsCase{"second station 20", {20, 20}, nullptr, 0, 10, 0, 150},
                                         PartsCase{"drifting pitch 20", {20, 20}, nullptr, 0, 3, 0, 0, 0.012}));

}  // namespace
}  // namespace plor::decode
