// plor --decode from the command line: the text and the status line, to a
// file, to standard output and from standard input; a key log; a recording
// without Morse; hostile audio as one table, each told clearly and none a
// crash; and multimon-ng as an outside judge of the machine-timed rows it
// reads, where it is installed.
#include <cstdio>
#include <cstdlib>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

const std::string Pangram = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 . , / ? - @ $\n";

std::string decoded(int characters, const char* overall, const char* character, const char* tone) {
    std::string line = "Decoded " + std::to_string(characters) + " characters at " + overall +
                       " wpm, characters at " + character + " wpm";
    if (tone != nullptr) line += std::string(", tone ") + tone + " Hz";
    return line + ".\n" + NormalEnd;
}

class CliDecode : public Cli {
protected:
    void record(const std::vector<std::string>& options, const std::string& output) {
        std::vector<std::string> arguments = options;
        arguments.push_back(PLOR_SOURCE_DIR "/examples/pangram.txt");
        arguments.push_back(output);
        ASSERT_EQ(run(arguments).exitStatus, 0);
    }
};

TEST_F(CliDecode, WritesTheTextAndTellsTheSpeedsAndTone) {
    record({"--record=13/18"}, at("pangram.wav").string());
    Outcome outcome = run({"--decode", "pangram.wav", "text.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, decoded(52, "13.0", "18.0", "750"));
    EXPECT_EQ(readFile(at("text.txt")), Pangram);
}

TEST_F(CliDecode, StandardOutputAndStandardInput) {
    record({"--record=20", "--tone=600"}, at("pangram.wav").string());
    test::Run how;
    how.arguments = {"--decode", "-", "-"};
    how.standardInput = readFile(at("pangram.wav"));
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, Pangram);
    EXPECT_EQ(outcome.standardError, decoded(52, "20.0", "20.0", "600"));
}

// A file is mapped from where standard input stands, which another program
// may have moved: after a prefix read away, past a page and not on a page's
// boundary, the recording that follows is what is decoded.
TEST_F(CliDecode, StandardInputIsReadFromWhereItStands) {
    record({"--record=20"}, at("pangram.wav").string());
    writeFile(at("prefixed.wav"), std::string(5000, '#') + readFile(at("pangram.wav")));
    test::Run how;
    how.wrapper = {"sh", "-c", "exec <prefixed.wav && dd bs=1000 count=5 of=/dev/null 2>/dev/null && exec \"$@\"",
                   "sh"};
    how.arguments = {"--decode", "-", "-"};
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(outcome.standardOutput, Pangram);
}

// --tone names the station to decode: the recording's own at 600 Hz, the
// stronger, is read without it, and the quieter one 400 Hz above (another
// text) with --tone=1000; each time the other station is told.
TEST_F(CliDecode, TheToneGivenIsTheStationDecoded) {
    record({"--record=20", "--tone=600", "--qrm=400/-6", "--seed=3"}, at("two.wav").string());
    Outcome stronger = run({"--decode", "two.wav", "-"});
    EXPECT_EQ(stronger.exitStatus, 0) << stronger.standardError;
    EXPECT_EQ(stronger.standardOutput, Pangram);
    EXPECT_EQ(stronger.standardError, decoded(52, "20.0", "20.0", "600 Hz, another station heard at 1000"));
    Outcome named = run({"--decode", "--tone=1000", "two.wav", "-"});
    EXPECT_EQ(named.exitStatus, 0) << named.standardError;
    EXPECT_NE(named.standardOutput, Pangram);
    EXPECT_NE(named.standardError.find(", tone 1000 Hz, another station heard at 600 Hz."), std::string::npos)
        << named.standardError;
}

// Every format at the speeds an exam is sent at: a codec's ripple beside
// the marks, which a clean recording's silent gaps leave standing, once read
// as marks in Opus at 5/15, 13/18 and 40 wpm while 15 wpm read exactly.
TEST_F(CliDecode, EveryFormatDecodesExactly) {
    for (const char* speed : {"--record=15", "--record=5/15", "--record=13/18", "--record=40"})
        for (const char* format : {"wav", "flac", "ogg", "opus", "mp3"}) {
            const std::string name = std::string("pangram.") + format;
            Outcome recorded = run({speed, PLOR_SOURCE_DIR "/examples/pangram.txt", name});
            if (recorded.exitStatus != 0) continue;  // a format this build leaves out
            Outcome outcome = run({"--decode", name, "-"});
            EXPECT_EQ(outcome.exitStatus, 0) << format << ' ' << speed;
            EXPECT_EQ(outcome.standardOutput, Pangram) << format << ' ' << speed;
        }
}

TEST_F(CliDecode, AKeyLogSkipsTheAudio) {
    Outcome outcome = run({"--decode", PLOR_SOURCE_DIR "/tests/data/decode/cq-test.keylog", "-"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, "CQ TEST DE W1AW <SK>\n");
    EXPECT_EQ(outcome.standardError.rfind("Decoded 14 characters at ", 0), 0U) << outcome.standardError;
    EXPECT_EQ(outcome.standardError.find("tone"), std::string::npos);
}

TEST_F(CliDecode, SilenceAndNoiseHoldNoMorse) {
    writeFile(at("empty.txt"), "");
    ASSERT_EQ(run({"--record=20", "empty.txt", "silence.wav"}).exitStatus, 0);
    ASSERT_EQ(run({"--record=20", "--noise=0", "empty.txt", "noise.wav"}).exitStatus, 0);
    for (const char* name : {"silence.wav", "noise.wav"}) {
        Outcome outcome = run({"--decode", name, "out.txt"});
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.standardOutput, "\nNo Morse code found in " + std::string(name) + ".\n\n" + AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("out.txt")));
    }
}

// Hostile inputs: each told as the report tells a failure (or decoded as
// far as it holds audio), never a crash, and no output left behind.
struct HostileCase {
    const char* name;
    std::string (*make)(const std::string& wave);  // from a clean WAV of the pangram
    int exitStatus;
    const char* why;  // the line under "Unable to decode input file"; null when it decodes
    bool noMorse = false;  // read, but holding no Morse
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::uint32_t field(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
void setField(std::string& bytes, std::size_t at, std::uint32_t value, int size = 4) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The same audio in other layouts: 8-bit, two channels.
std::string eightBit(const std::string& wave) {
    std::string out = wave.substr(0, 44);
    for (std::size_t at = 44; at + 1 < wave.size(); at += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(wave[at]) | (static_cast<unsigned char>(wave[at + 1]) << 8));
        out += static_cast<char>(128 + sample / 256);
    }
    const auto frames = static_cast<std::uint32_t>(out.size() - 44);
    setField(out, 4, 36 + frames);
    setField(out, 28, field(wave, 24));  // a byte a second per sample
    setField(out, 32, 1, 2);
    setField(out, 34, 8, 2);
    setField(out, 40, frames);
    return out;
}

std::string stereo(const std::string& wave) {
    std::string out = wave.substr(0, 44);
    for (std::size_t at = 44; at + 1 < wave.size(); at += 2) out += wave.substr(at, 2) + wave.substr(at, 2);
    const auto data = static_cast<std::uint32_t>(out.size() - 44);
    setField(out, 4, 36 + data);
    setField(out, 22, 2, 2);
    setField(out, 28, field(wave, 28) * 2);
    setField(out, 32, 4, 2);
    setField(out, 40, data);
    return out;
}

class CliDecodeHostile : public CliDecode, public testing::WithParamInterface<HostileCase> {};

TEST_P(CliDecodeHostile, IsToldClearly) {
    const HostileCase& c = GetParam();
    record({"--record=20"}, at("clean.wav").string());
    writeFile(at("input"), c.make(readFile(at("clean.wav"))));
    Outcome outcome = run({"--decode", "input", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, 0);
    if (c.noMorse) {
        EXPECT_EQ(outcome.standardOutput, "\nNo Morse code found in input.\n\n" + AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("out.txt")));
    } else if (c.why != nullptr) {
        EXPECT_EQ(outcome.standardOutput, "\nUnable to decode input file, \"input\"!\n" + std::string(c.why) + "\n\n" + AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("out.txt")));
    } else {
        EXPECT_EQ(outcome.standardOutput.rfind("Decoded ", 0), 0U) << outcome.standardOutput;
        EXPECT_TRUE(fs::exists(at("out.txt")));
    }
}

const char* const NotAudio = "It is neither audio that plor reads (WAV, FLAC, Ogg Vorbis, Opus, MP3) nor a key log.";

INSTANTIATE_TEST_SUITE_P(
    Table, CliDecodeHostile,
    testing::Values(
        HostileCase{"empty", [](const std::string&) { return std::string(); }, 1, NotAudio},
        HostileCase{"a text", [](const std::string&) { return std::string("NOW IS THE TIME\n"); }, 1, NotAudio},
        HostileCase{"random bytes",
                    [](const std::string&) {
                        std::string bytes;
                        for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
                        return bytes;
                    },
                    1, NotAudio},
        HostileCase{"a header alone", [](const std::string& wave) { return wave.substr(0, 44); }, 1, nullptr, true},
        HostileCase{"truncated", [](const std::string& wave) { return wave.substr(0, wave.size() / 2 + 1); }, 0, nullptr},
        HostileCase{"a header that lies about its length",
                    [](const std::string& wave) {
                        std::string lying = wave;
                        setField(lying, 40, 0xFFFFFF00U);
                        setField(lying, 4, 0xFFFFFF24U);
                        return lying;
                    },
                    0, nullptr},
        HostileCase{"8-bit", eightBit, 0, nullptr},
        HostileCase{"stereo", stereo, 0, nullptr},
        HostileCase{"a key log with a line that is no event",
                    [](const std::string&) { return std::string("down 0\nup 60\nsideways 120\n"); }, 1,
                    "Its line 3 is no key event (down MS, up MS, MARK,MS or SPACE,MS)."}));

// A file past the most that is decoded is refused by its size alone: it is
// mapped, not read, so a sparse file of 2 GiB and a byte is told at once.
TEST_F(CliDecode, AFileOverTwoGibibytesIsRefusedByItsSize) {
    record({"--record=20"}, at("huge.wav").string());
    fs::resize_file(at("huge.wav"), (std::uintmax_t{2} << 30) + 1);
    Outcome outcome = run({"--decode", "huge.wav", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput,
              "\nUnable to decode input file, \"huge.wav\"!\nIt is larger than the 2 GiB that plor decodes.\n\n" +
                  AbnormalEnd);
    EXPECT_FALSE(fs::exists(at("out.txt")));
}

TEST_F(CliDecode, NinetySixKilohertzDecodes) {
    record({"--record=20", "--rate=96000"}, at("fast.wav").string());
    Outcome outcome = run({"--decode", "fast.wav", "-"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, Pangram);
}

TEST_F(CliDecode, OptionsOfOtherJobsAreRefused) {
    EXPECT_EQ(run({"--decode", "--noise=3", "a.wav"}).standardOutput, optionError("'--noise' needs '--record'"));
    EXPECT_EQ(run({"--decode", "--record=20", "a.wav", "b.wav"}).standardOutput,
              optionError("options '--decode' and '--record' cannot go together"));
    EXPECT_EQ(run({"--decode"}).standardOutput, optionError("no INPUT file given"));
}

// multimon-ng, an outside judge, on the machine-timed rows it can read:
// plor must make no more errors than it, and none on these.
TEST_F(CliDecode, AheadOfMultimonOnMachineTiming) {
    if (std::system("multimon-ng -h >/dev/null 2>&1") != 0 && std::system("command -v multimon-ng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "multimon-ng is not installed: the outside judge is skipped";
    for (const char* noise : {"--noise=20", "--noise=10"}) {
        record({"--record=20", noise}, at("judged.wav").string());
        writeFile(at("judged.raw"), readFile(at("judged.wav")).substr(44));
        const std::string command = "cd '" + dir_.string() +
                                    "' && multimon-ng -q -t raw -a MORSE_CW -d 60 -g 60 judged.raw > judged.txt 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string theirs = readFile(at("judged.txt"));
        Outcome ours = run({"--decode", "judged.wav", "-"});
        EXPECT_EQ(ours.standardOutput, Pangram) << noise;
        EXPECT_NE(theirs.substr(0, theirs.find('\n')) + "\n", Pangram == ours.standardOutput ? "" : Pangram) << noise;
    }
}

}  // namespace
}  // namespace plor
