// The decoder as a stream: a recording longer than a window reads back
// whole across the windows' cuts, with its times kept from the input's
// start; a source that hands over a few samples at a time (a pipe) gives
// the very decoding one that hands over all; a pause of minutes, which
// fills whole windows with nothing, keeps the word spaces around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/stream_decoder.hpp"
#include "support/decode_support.hpp"

namespace plor::decode {
namespace {

using namespace test;

// Hands over at most `most` samples a read, as a pipe does.
class TrickleSource : public SampleSource {
public:
    TrickleSource(const Audio& audio, std::size_t most) : audio_(audio), most_(most) {}
    int sampleRate() const override { return audio_.sampleRate; }
    std::size_t read(std::int16_t* out, std::size_t most) override {
        const std::size_t count = std::min({most, most_, audio_.size() - at_});
        std::copy(audio_.data() + at_, audio_.data() + at_ + count, out);
        at_ += count;
        return count;
    }

private:
    const Audio& audio_;
    std::size_t most_;
    std::size_t at_ = 0;
};

// The decoded text's lines joined by spaces.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

double seconds(const Audio& audio) { return static_cast<double>(audio.size()) / audio.sampleRate; }

// About eight minutes at 20 wpm: three windows and more.
TEST(DecodeStream, ALongRecordingReadsBackWholeAcrossTheWindows) {
    const std::string text = randomText(21, 800);
    record::RecordSettings settings;
    settings.speed = {20, 20};
    const Audio audio = renderAudio(text, settings);
    ASSERT_GT(seconds(audio), 2.5 * WindowSeconds);
    const Decoding decoding = decodeAudio(audio, std::nullopt);
    ASSERT_TRUE(decoding.found);
    EXPECT_EQ(oneLine(decodedText(decoding)), text + " ");
    // The times run on from window to window, from the input's start.
    ASSERT_FALSE(decoding.characters.empty());
    EXPECT_NEAR(decoding.characters.back().end, seconds(audio), 2.0);
    for (std::size_t i = 1; i < decoding.timeline.size(); ++i)
        ASSERT_NEAR(decoding.timeline[i].start, decoding.timeline[i - 1].start + decoding.timeline[i - 1].length, 1e-6)
            << "span " << i;
}

TEST(DecodeStream, ShortReadsDecodeAsOneWhole) {
    const std::string text = randomText(22, 500);
    record::RecordSettings settings;
    settings.speed = {25, 25};
    settings.band.noiseDb = 0;
    settings.band.seed = 22;
    const Audio audio = renderAudio(text, settings);
    AudioSource whole(audio);
    TrickleSource trickle(audio, 999);
    const DetectedKey a = detectKeyInStream(whole, std::nullopt), b = detectKeyInStream(trickle, std::nullopt);
    ASSERT_FALSE(a.timeline.empty());
    ASSERT_EQ(a.timeline.size(), b.timeline.size());
    for (std::size_t i = 0; i < a.timeline.size(); ++i)
        EXPECT_TRUE(a.timeline[i].start == b.timeline[i].start && a.timeline[i].length == b.timeline[i].length) << i;
}

// A sending, four minutes of silence or of noise alone (a receiver between
// stations), and the sending again.
TEST(DecodeStream, APauseOfMinutesKeepsTheWordSpaces) {
    const std::string before = randomText(23, 120), after = randomText(24, 120);
    for (const bool noisy : {false, true}) {
        record::RecordSettings settings;
        settings.speed = {20, 20};
        if (noisy) settings.band.noiseDb = 10;
        settings.band.seed = 23;
        Audio audio = renderAudio(before, settings);
        const Audio second = renderAudio(after, settings);
        if (noisy) {
            for (std::uint32_t seed = 1; seed <= 240; ++seed) {
                settings.band.seed = seed;
                const Audio quiet = renderAudio("", settings);
                audio.samples.insert(audio.samples.end(), quiet.samples.begin(), quiet.samples.end());
            }
        } else {
            audio.samples.insert(audio.samples.end(), static_cast<std::size_t>(240 * audio.sampleRate), 0);
        }
        audio.samples.insert(audio.samples.end(), second.samples.begin(), second.samples.end());
        const Decoding decoding = decodeAudio(audio, std::nullopt);
        ASSERT_TRUE(decoding.found) << (noisy ? "noise" : "silence");
        EXPECT_EQ(oneLine(decodedText(decoding)), before + " " + after + " ") << (noisy ? "noise" : "silence");
    }
}

}  // namespace
}  // namespace plor::decode
