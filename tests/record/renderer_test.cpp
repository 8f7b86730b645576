// The renderer between a key source and a container: the same samples in
// blocks of any size, and stages of the caller's own on either side of it
// (keying that moves elements, even onto each other; an effect on the
// samples) that leave the length the container was promised exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "record/key_timeline.hpp"
#include "record/tone_renderer.hpp"
#include "record/wave_file.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

std::vector<Sample> readAll(SampleSource& source, std::size_t block) {
    std::vector<Sample> samples;
    std::vector<Sample> buffer(block);
    while (std::size_t got = source.read(buffer.data(), block)) {
        EXPECT_TRUE(got == block || source.read(buffer.data(), block) == 0) << "a short block before the end";
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return samples;
}

const KeyedTone Tone(750, 8000, 5);

TEST(ToneRenderer, GivesTheSameSamplesInBlocksOfAnySize) {
    const SentText sent = test::sentTextOf("CQ CQ DE K1XYZ <SK>");
    KeyTimeline whole(sent, {13, 15});
    ToneRenderer one(whole, Tone, 8000);
    const std::vector<Sample> expected = readAll(one, 1 << 20);
    ASSERT_EQ(expected.size(), one.totalSamples());
    for (std::size_t block : {1U, 2U, 7U, 160U, 4096U}) {
        KeyTimeline timeline(sent, {13, 15});
        ToneRenderer renderer(timeline, Tone, 8000);
        EXPECT_EQ(readAll(renderer, block), expected) << "blocks of " << block;
    }
}

// A stage before the renderer: every element after the first moved by
// `shift` ticks, later or earlier, as a hand key's timing would move them.
class ShiftedKey final : public KeySource {
public:
    ShiftedKey(KeySource& key, Ticks shift) : key_(key), shift_(shift) {}
    KeyFrame frame() const override { return key_.frame(); }
    bool next(KeyDown& element) override {
        if (!key_.next(element)) return false;
        if (count_++ > 0) {
            element.start += shift_;
            element.end += shift_;
        }
        return true;
    }

private:
    KeySource& key_;
    Ticks shift_;
    int count_ = 0;
};

// However a stage moves the elements (onto the one before, past the end of
// the recording), the renderer gives exactly the samples it promised, never
// goes back, and keeps silence where no element is.
TEST(ToneRenderer, KeepsItsLengthWhateverTheKeyDoes) {
    const SentText sent = test::sentTextOf("EE");
    for (double shiftUnits : {0.0, -0.5, -3.0, 1.0, 100.0}) {
        SCOPED_TRACE("shifted by " + std::to_string(shiftUnits) + " units");
        KeyTimeline timeline(sent, {20, 20});
        const auto shift = static_cast<Ticks>(shiftUnits * static_cast<double>(timeline.unitTicks()));
        ShiftedKey key(timeline, shift);
        ToneRenderer renderer(key, KeyedTone(750, 8000, 0), 8000);
        const std::vector<Sample> samples = readAll(renderer, 1000);
        EXPECT_EQ(samples.size(), renderer.totalSamples());
        // 20 wpm at 8000 Hz: 480 samples a unit, 4000 of lead-in.
        const std::vector<test::ToneRun> runs = test::toneRuns(samples, 0, 2);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().begin, 4001U);  // the sample after the sine's zero
        // Moved past the end, the second E is not sent.
        const std::size_t elements = shiftUnits > 10 ? 1 : 2;
        if (shiftUnits >= 1.0) {
            EXPECT_EQ(runs.size(), elements);
        }
    }
}

// A stage after the renderer: the samples at half strength. The WAV
// container takes it as it takes the renderer.
class HalfStrength final : public SampleSource {
public:
    explicit HalfStrength(SampleSource& from) : from_(from) {}
    int sampleRate() const override { return from_.sampleRate(); }
    std::uint64_t totalSamples() const override { return from_.totalSamples(); }
    std::size_t read(Sample* block, std::size_t capacity) override {
        std::size_t got = from_.read(block, capacity);
        for (std::size_t n = 0; n < got; ++n) block[n] = static_cast<Sample>(block[n] / 2);
        return got;
    }

private:
    SampleSource& from_;
};

TEST(ToneRenderer, FeedsAnEffectThatFeedsTheContainer) {
    const SentText sent = test::sentTextOf("PARIS");
    KeyTimeline timeline(sent, {20, 20});
    ToneRenderer renderer(timeline, Tone, 8000);
    HalfStrength quieter(renderer);
    test::CapturedText file;
    OutputStream out(file.file());
    ASSERT_TRUE(writeWaveFile(quieter, out));
    const std::string wave = file.text();
    EXPECT_EQ(wave.size(), WaveHeaderBytes + 2 * renderer.totalSamples());
    const std::vector<std::int16_t> samples = test::samplesOf(wave);
    EXPECT_LE(*std::max_element(samples.begin(), samples.end()), KeyedTone::Amplitude / 2);
    EXPECT_EQ(test::decodeMorse(samples, 8000, {20, 20}), "PARIS");
}

}  // namespace
}  // namespace plor::record
