// The reduction of a text to what it sends: which bytes are sent, where the
// word gaps fall, that blocks may split the text anywhere, and the count of
// units and gap steps that gives the recording's length.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "record/morse_text.hpp"
#include "record/recording.hpp"
#include "support/record_wave.hpp"

namespace plor {
namespace {

using test::morseTextOf;

struct ReductionCase {
    const char* text;
    const char* sent;
};

TEST(MorseText, KeepsTheCountedCharactersAndOneGapPerRunOfWhitespace) {
    const ReductionCase cases[] = {
        {"PARIS", "PARIS"},
        {"paris Paris", "PARIS PARIS"},
        {"JO(ANN)", "JOANN"},
        {"JO (ANN)", "JO ANN"},
        {"a(\n)b", "A B"},
        {"a \t\r\n\v\fb", "A B"},
        {"  \n lead and trail \r\n ", "LEAD AND TRAIL"},
        {"0123456789 ., /?-@$", "0123456789 ., /?-@$"},
        {"a!\"#%&'()*+:;<=>[\\]^_`{|}~b", "AB"},
        {"\x80\xff\xe9t\xc3\xa9", "T"},
        {"", ""},
        {" \t\n", ""},
        {"((( )))", ""},
    };
    for (const ReductionCase& row : cases) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        EXPECT_EQ(morseTextOf(row.text).symbols(), row.sent);
    }
    // A NUL is a byte like any other that is not sent.
    EXPECT_EQ(morseTextOf(std::string("x\0y", 3)).symbols(), "XY");
}

// The whole text at once and the same text in blocks of every size from one
// byte up give the same symbols and the same end.
TEST(MorseText, BlocksMaySplitTheTextAnywhere) {
    std::mt19937 random(11);
    const std::string pieces[] = {"cq", " ", "DE", "\r\n", "K1XYZ", "(", ")", "  ", "73.", "\t", "?"};
    std::string text;
    while (text.size() < 5000) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    const MorseText whole = morseTextOf(text);
    for (std::size_t block : {1U, 2U, 3U, 7U, 64U, 1000U, 4999U}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        MorseText split;
        for (std::size_t at = 0; at < text.size(); at += block)
            split.add(reinterpret_cast<const unsigned char*>(text.data()) + at,
                      std::min(block, text.size() - at));
        EXPECT_EQ(split.symbols(), whole.symbols());
        EXPECT_EQ(split.characters(), whole.characters());
        EXPECT_EQ(split.end().units, whole.end().units);
        EXPECT_EQ(split.end().gapSteps, whole.end().gapSteps);
    }
}

struct EndCase {
    const char* text;
    std::int64_t units;
    std::int64_t gapSteps;
};

// PARIS is 31 units of characters and four gaps between them; a word gap is
// seven steps, and nothing is counted after the last character.
TEST(MorseText, CountsTheUnitsAndGapStepsToTheLastElement) {
    const EndCase cases[] = {
        {"E", 1, 0},           {"T", 3, 0},           {"EE", 2, 3},          {"E E", 2, 7},
        {"PARIS", 31, 12},     {"PARIS ", 31, 12},    {"PARIS PARIS", 62, 31},
        {"0", 19, 0},          {"$", 17, 0},          {",", 19, 0},          {"", 0, 0},
    };
    for (const EndCase& row : cases) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        MorseText morse = morseTextOf(row.text);
        EXPECT_EQ(morse.end().units, row.units);
        EXPECT_EQ(morse.end().gapSteps, row.gapSteps);
    }
}

// Past the most characters any WAV file could hold, the text is still
// counted but no longer stored, and its recording is refused at every
// setting, even the one that makes the smallest file.
TEST(MorseText, StopsStoringPastWhatAnyRecordingCouldHold) {
    const std::string block(1 << 16, 'E');
    MorseText morse;
    while (morse.characters() < MorseText::MaxStoredCharacters)
        morse.add(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    EXPECT_TRUE(morse.isComplete());
    EXPECT_EQ(morse.symbols().size(), static_cast<std::size_t>(MorseText::MaxStoredCharacters));

    morse.add(reinterpret_cast<const unsigned char*>("E"), 1);
    EXPECT_FALSE(morse.isComplete());
    EXPECT_EQ(morse.characters(), MorseText::MaxStoredCharacters + 1);
    EXPECT_EQ(morse.symbols().size(), static_cast<std::size_t>(MorseText::MaxStoredCharacters));
    RecordSettings smallest;
    smallest.speed = Speed{MaxWpm, MaxWpm};
    smallest.sampleRate = MinSampleRate;
    EXPECT_FALSE(fitsWaveFile(morse, smallest));
    EXPECT_GT(waveDataBytes(morse, smallest), MaxWaveDataBytes);
}

}  // namespace
}  // namespace plor
