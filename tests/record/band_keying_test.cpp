// The keying stages on the key timeline itself, in exact ticks: the frame
// each tells before its first element is the one its elements come to (the
// WAV header is written from it, and the renderer would hide a difference by
// clipping), elements stay in order with room between them, word space moves
// each element by the word gaps before it, and a hand key keeps the first
// start and moves every length by a bounded share of a unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/band_keying.hpp"
#include "record/key_timeline.hpp"
#include "support/record_wave.hpp"

namespace plor {
namespace {

using test::sentTextOf;

std::vector<KeyDown> elementsOf(KeySource& key) {
    std::vector<KeyDown> elements;
    KeyDown element;
    while (key.next(element)) elements.push_back(element);
    return elements;
}

const char* const Texts[] = {"E", "PARIS PARIS", "CQ CQ DE K1XYZ <SK>", "A  B\nC 0123456789 .,?/-@$"};

TEST(WordSpaceStage, MovesEachElementByTheWordGapsBeforeIt) {
    for (const char* text : Texts) {
        for (int units : {1, 7, 50}) {
            SCOPED_TRACE(std::string(text) + ", " + std::to_string(units) + " units");
            const SentText sent = sentTextOf(text);
            KeyTimeline plain(sent, Speed{5, 18});
            const KeyFrame plainFrame = plain.frame();
            const std::vector<KeyDown> clean = elementsOf(plain);
            KeyTimeline timeline(sent, Speed{5, 18});
            WordSpace spaced(timeline, sent, units, timeline.unitTicks());
            const KeyFrame frame = spaced.frame();
            const std::vector<KeyDown> elements = elementsOf(spaced);
            ASSERT_EQ(elements.size(), clean.size());

            Ticks words = 0;
            for (std::size_t at = 0; at < sent.size(); ++at) words += sent.gapBefore(at) == Gap::Word ? 1 : 0;
            const Ticks extra = units * timeline.unitTicks();
            EXPECT_EQ(frame.sendingEnd, plainFrame.sendingEnd + words * extra);
            EXPECT_EQ(frame.end - frame.sendingEnd, plainFrame.end - plainFrame.sendingEnd);
            EXPECT_EQ(frame.leadIn, plainFrame.leadIn);
            EXPECT_EQ(elements.back().end, frame.sendingEnd);
            Ticks before = 0;
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (i > 0 && elements[i].character != elements[i - 1].character &&
                    sent.gapBefore(elements[i].character) == Gap::Word)
                    ++before;
                EXPECT_EQ(elements[i].start, clean[i].start + before * extra) << "element " << i;
                EXPECT_EQ(elements[i].end - elements[i].start, clean[i].end - clean[i].start);
                EXPECT_EQ(elements[i].character, clean[i].character);
            }
        }
    }
}

TEST(HandKeyStage, TellsTheEndItsElementsComeTo) {
    for (const char* text : Texts) {
        for (int percent : {1, 11, MaxJitterPercent}) {
            for (std::uint32_t seed : {1U, 2U}) {
                SCOPED_TRACE(std::string(text) + ", " + std::to_string(percent) + " %, seed " +
                             std::to_string(seed));
                const SentText sent = sentTextOf(text);
                KeyTimeline plain(sent, Speed{20, 20});
                const KeyFrame plainFrame = plain.frame();
                const std::vector<KeyDown> clean = elementsOf(plain);
                KeyTimeline timeline(sent, Speed{20, 20});
                HandKey keyed(timeline, sent, percent, seed, timeline.unitTicks());
                const KeyFrame frame = keyed.frame();
                const std::vector<KeyDown> elements = elementsOf(keyed);
                ASSERT_EQ(elements.size(), clean.size());

                EXPECT_EQ(elements.back().end, frame.sendingEnd);
                EXPECT_EQ(frame.end - frame.sendingEnd, plainFrame.end - plainFrame.sendingEnd);
                EXPECT_EQ(elements.front().start, 0);
                // Every length within the bound of its own, so never less
                // than a fifth of a unit.
                const double unit = static_cast<double>(timeline.unitTicks());
                const double bound = BandRandom::GaussianBound * percent / 100.0 * unit + 1;
                for (std::size_t i = 0; i < elements.size(); ++i) {
                    Ticks length = elements[i].end - elements[i].start;
                    EXPECT_LE(std::abs(static_cast<double>(length - (clean[i].end - clean[i].start))), bound);
                    EXPECT_GT(length, timeline.unitTicks() / 5);
                    EXPECT_EQ(elements[i].character, clean[i].character);
                    if (i == 0) continue;
                    Ticks gap = elements[i].start - elements[i - 1].end;
                    Ticks cleanGap = clean[i].start - clean[i - 1].end;
                    EXPECT_LE(std::abs(static_cast<double>(gap - cleanGap)), bound);
                    EXPECT_GT(gap, timeline.unitTicks() / 5);
                }
            }
        }
    }
}

TEST(HandKeyStage, IsTheSameForASeedAndOtherForAnother) {
    const SentText sent = sentTextOf("PARIS PARIS");
    auto keyedWith = [&sent](std::uint32_t seed) {
        KeyTimeline timeline(sent, Speed{20, 20});
        HandKey keyed(timeline, sent, 8, seed, timeline.unitTicks());
        std::vector<Ticks> ends;
        for (const KeyDown& element : elementsOf(keyed)) ends.push_back(element.end);
        return ends;
    };
    EXPECT_EQ(keyedWith(5), keyedWith(5));
    EXPECT_NE(keyedWith(5), keyedWith(6));
}

}  // namespace
}  // namespace plor
