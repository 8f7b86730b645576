// The heard length the composer sizes an exam by is the recording's own:
// the same text keyed by the recorder's timeline, at the speed as
// `--record=S` reads it, ends on the same instant, exactly.
#include "compose/heard_length.hpp"
#include "record/key_timeline.hpp"
#include "record/record_settings.hpp"
#include "support/composed.hpp"

namespace plor::compose {
namespace {

using namespace test;

TEST(HeardLength, IsTheRecordingsSendingTime) {
    for (int speed : {5, 6, 13, 15, 16, 20, 40}) {
        const std::optional<record::Speed> recorded = record::parseSpeed(std::to_string(speed));
        ASSERT_TRUE(recorded.has_value());
        EXPECT_EQ(recorded->character, recordedCharacterWpm(speed));
        for (std::uint64_t seed = 0; seed < 20; ++seed) {
            const ComposedExam exam = composed(seed, speed, minMinutes(speed) + 1);
            const SentText sent = sentOf(exam.text);
            const HeardLength heard = heardLength(sent, speed);
            const record::KeyFrame frame = record::KeyTimeline(sent, *recorded).frame();
            // heard.ticks / heard.ticksPerMinute == sendingEnd / (60 perSecond)
            EXPECT_EQ(heard.ticks * 60 * static_cast<std::uint64_t>(frame.perSecond),
                      static_cast<std::uint64_t>(frame.sendingEnd) * heard.ticksPerMinute)
                << "seed " << seed << " at " << speed << " wpm";
            EXPECT_EQ(exam.heardMinutes.view(), heardMinutes(heard).view());
        }
    }
}

// A prosign's letters are one character: the gap between them is the
// gap between elements, so <BT> is heard as 13 units, B and T as 15.
TEST(HeardLength, KeysAProsignAsOneCharacter) {
    const HeardLength prosign = heardLength(sentOf("<BT>"), 20);
    const HeardLength letters = heardLength(sentOf("BT"), 20);
    EXPECT_EQ(prosign.ticks, 13 * unitTicks(20));
    EXPECT_EQ(letters.ticks, 15 * unitTicks(20));
    // PARIS without its word gap: 43 units at standard timing.
    EXPECT_EQ(heardLength(sentOf("PARIS"), 20).ticks, 43 * unitTicks(20));
}

}  // namespace
}  // namespace plor::compose
