// Recordings read back by the test decoder: the examples shipped with plor
// and seeded random texts, at the slow Farnsworth, the common exam and the
// standard speeds, must give back exactly the characters and word gaps their
// texts send.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "record/recording.hpp"
#include "support/record_decoder.hpp"
#include "support/record_wave.hpp"

namespace plor::record {
namespace {

// What a text should send, worked out from the rules rather than from
// exam/'s tables: the 43 characters, small letters as capitals, one gap
// for whitespace between two of them, and a prosign such as <SK> as the
// one character its letters make, which the test decoder shows as '#'.
std::string meantText(const std::string& text) {
    std::string sent;
    bool gap = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const std::size_t close = c == '<' ? text.find('>', at) : std::string::npos;
        const bool prosign =
            close != std::string::npos && close - at >= 3 && close - at <= 8 &&
            std::all_of(text.begin() + static_cast<long>(at) + 1, text.begin() + static_cast<long>(close),
                        [](char l) { return l >= 'A' && l <= 'Z'; });
        if (prosign) {
            if (gap && !sent.empty()) sent += ' ';
            sent += '#';
            gap = false;
            at = close;
            continue;
        }
        char capital = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        bool counted = false;
        for (const auto& entry : test::characterOfCode()) counted = counted || entry.second == capital;
        if (counted) {
            if (gap && !sent.empty()) sent += ' ';
            sent += capital;
            gap = false;
        } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
            gap = true;
        }
    }
    return sent;
}

std::string decodedRecording(const std::string& text, const RecordSettings& settings) {
    return test::decodeMorse(test::samplesOf(test::recordToMemory(text, settings)), settings.sampleRate,
                             settings.speed);
}

const Speed TestSpeeds[] = {{5, 15}, {13, 15}, {20, 20}};

std::string nameOf(Speed speed) { return std::to_string(speed.overall) + "/" + std::to_string(speed.character); }

TEST(Decoding, TheExamplesComeBackAsTheyAreSent) {
    std::vector<std::filesystem::path> examples;
    for (const auto& entry : std::filesystem::directory_iterator(PLOR_SOURCE_DIR "/examples"))
        if (entry.path().extension() == ".txt") examples.push_back(entry.path());
    ASSERT_FALSE(examples.empty());
    for (const std::filesystem::path& example : examples) {
        std::ifstream in(example, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(meantText(text).empty()) << example;
        for (Speed speed : TestSpeeds) {
            SCOPED_TRACE(example.filename().string() + " at " + nameOf(speed));
            RecordSettings settings;
            settings.speed = speed;
            EXPECT_EQ(decodedRecording(text, settings), meantText(text));
        }
    }
}

// Every sent character in both cases, runs of all six whitespace bytes,
// and bytes that are not sent (marks, control bytes, bytes above 0x7f)
// between and inside words; the tone and rate vary too.
std::string randomText(std::mt19937& random) {
    const std::string sent = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,/?-@$";
    const std::string whitespace = " \t\n\v\f\r";
    const std::string skipped = std::string("()!\"#%&'*+:;<=>[\\]^_`{|}~\x01\x7f\x80\xc3\xa9\xff") + '\0';
    std::string text;
    for (int i = 0; i < 70; ++i) {
        auto kind = random() % 10;
        const std::string& from = kind < 6 ? sent : kind < 8 ? whitespace : skipped;
        int count = kind < 6 ? 1 : static_cast<int>(random() % 3) + 1;
        for (int k = 0; k < count; ++k) text += from[random() % from.size()];
    }
    return text;
}

TEST(Decoding, RandomTextsComeBackAsTheyAreSent) {
    std::mt19937 random(20011);
    for (Speed speed : TestSpeeds) {
        for (int round = 0; round < 4; ++round) {
            const std::string text = randomText(random);
            RecordSettings settings;
            settings.speed = speed;
            settings.toneHz = MinToneHz + static_cast<int>(random() % (MaxToneHz - MinToneHz + 1));
            const int rates[] = {8000, 11025, 22050, 44100};
            settings.sampleRate = rates[random() % 4];
            settings.riseMs = static_cast<int>(random() % (MaxRiseMs + 1));
            SCOPED_TRACE(nameOf(speed) + ", " + std::to_string(settings.toneHz) + " Hz at " +
                         std::to_string(settings.sampleRate) + ", rise " + std::to_string(settings.riseMs) + " ms");
            EXPECT_EQ(decodedRecording(text, settings), meantText(text));
        }
    }
}

struct ProsignCase {
    const char* text;
    const char* codes;  // as decodeMorseCodes gives them
};

// Letters written between < and > are keyed as one character, with only the
// gap between elements between them; anything else in brackets is plain
// text.
TEST(Decoding, ProsignsAreKeyedAsOneCharacter) {
    const ProsignCase cases[] = {
        {"<SK>", "...-.-"},        {"SK", "... -.-"},
        {"<ar> K", ".-.-. / -.-"}, {"<AR><SK>", ".-.-. ...-.-"},
        {"<BT>", "-...-"},         {"<S K>", "... / -.-"},
        {"<K1>", "-.- .----"},     {"<E>", "."},
        {"<EEEEEEE>", "......."},  {"<EEEEEEEE>", ". . . . . . . ."},
    };
    for (Speed speed : TestSpeeds) {
        for (const ProsignCase& row : cases) {
            SCOPED_TRACE(std::string(row.text) + " at " + nameOf(speed));
            RecordSettings settings;
            settings.speed = speed;
            settings.sampleRate = 8000;
            const std::string file = test::recordToMemory(row.text, settings);
            EXPECT_EQ(test::decodeMorseCodes(test::samplesOf(file), settings.sampleRate, speed), row.codes);
        }
    }
}

// An independent decoder, multimon-ng told the dit length, hears every
// character, the last one too: a decoder ends a character only when a gap
// follows it, so the recording ends at least a word gap after its last
// element. Skipped where multimon-ng is not installed.
TEST(Decoding, AnIndependentDecoderHearsTheLastCharacter) {
    if (std::system("command -v multimon-ng >/dev/null 2>&1") != 0) GTEST_SKIP() << "no multimon-ng";
    const std::string text = "CQ DE K1XYZ TEST 73";
    for (Speed speed : TestSpeeds) {
        SCOPED_TRACE(nameOf(speed));
        RecordSettings settings;
        settings.speed = speed;
        settings.sampleRate = 22050;  // the rate multimon-ng reads raw samples at
        const std::string file = test::recordToMemory(text, settings);
        std::string path = (std::filesystem::temp_directory_path() / "plor-multimon-XXXXXX").string();
        char* name = path.data();
        int descriptor = mkstemp(name);
        ASSERT_GE(descriptor, 0);
        const std::string samples = file.substr(44);  // 16-bit little-endian, as this host
        ASSERT_EQ(write(descriptor, samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
        close(descriptor);
        const int dit = 1200 / speed.character;
        const std::string command = "multimon-ng -q -t raw -a MORSE_CW -d " + std::to_string(dit) + " -g " +
                                    std::to_string(dit) + " " + name + " 2>/dev/null";
        std::FILE* decoder = popen(command.c_str(), "r");
        ASSERT_NE(decoder, nullptr);
        std::string heard;
        for (int c = std::fgetc(decoder); c != EOF; c = std::fgetc(decoder))
            if (c != ' ' && c != '\n') heard += static_cast<char>(c);
        pclose(decoder);
        std::remove(name);
        EXPECT_EQ(heard, "CQDEK1XYZTEST73");
    }
}

}  // namespace
}  // namespace plor::record
