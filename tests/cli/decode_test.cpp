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
    std::string line = "Decoded " + std::to_string(characters) + " characters at " + overall + " wpm, characters at " +
                       character + " wpm";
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

// The overall speed told is a stopwatch's: the pangram at 13/18, its gaps
// stretched by PARIS's rule, runs at 13.9 from its first key-down to its last
// key-up.
TEST_F(CliDecode, WritesTheTextAndTellsTheSpeedsAndTone) {
    record({"--record=13/18"}, at("pangram.wav").string());
    Outcome outcome = run({"--decode", "pangram.wav", "text.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, decoded(52, "13.9", "18.0", "750"));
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
    const char* why;       // the line under "Unable to decode input file"; null when it decodes
    bool noMorse = false;  // read, but holding no Morse
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::uint32_t field(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
void setField(std::string& bytes, std::size_t at, std::uint32_t value, int size = 4) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The same audio in other layouts: 8-bit, two channels.
std::string eightBit(const std::string& wave) {
    std::string out = wave.substr(0, 44);
    for (std::size_t at = 44; at + 1 < wave.size(); at += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(wave[at]) |
                                                      (static_cast<unsigned char>(wave[at + 1]) << 8));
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
        // After the line that tells a cut input, where it is one.
        const std::string told = "\nNo Morse code found in input.\n\n" + AbnormalEnd;
        ASSERT_GE(outcome.standardOutput.size(), told.size());
        EXPECT_EQ(outcome.standardOutput.substr(outcome.standardOutput.size() - told.size()), told);
        EXPECT_FALSE(fs::exists(at("out.txt")));
    } else if (c.why != nullptr) {
        EXPECT_EQ(outcome.standardOutput,
                  "\nUnable to decode input file, \"input\"!\n" + std::string(c.why) + "\n\n" + AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("out.txt")));
    } else {
        EXPECT_NE(outcome.standardOutput.find("Decoded "), std::string::npos) << outcome.standardOutput;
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
        HostileCase{"truncated", [](const std::string& wave) { return wave.substr(0, wave.size() / 2 + 1); }, 0,
                    nullptr},
        HostileCase{"a header that lies about its length",
                    [](const std::string& wave) {
                        std::string lying = wave;
                        setField(lying, 40, 0xFFFFFF00U);
                        setField(lying, 4, 0xFFFFFF24U);
                        return lying;
                    },
                    0, nullptr},
        HostileCase{"8-bit", eightBit, 0, nullptr}, HostileCase{"stereo", stereo, 0, nullptr},
        HostileCase{"a key log with a line that is no event",
                    [](const std::string&) { return std::string("down 0\nup 60\nsideways 120\n"); }, 1,
                    "Its line 3 is no key event (down MS, up MS, MARK,MS or SPACE,MS)."}));

// Input reading (decode-input): read in blocks, never mapped, so no size
// of file is refused by its size; a cut file tells what it holds; a WAV
// stream with no length from a pipe is read to its end; a key log's faults
// named by line.

// A file past 2 GiB whose header gives its data's length: the samples
// there are decoded, and the bytes past them are never read.
TEST_F(CliDecode, AFileOverTwoGibibytesIsDecoded) {
    record({"--record=20"}, at("huge.wav").string());
    fs::resize_file(at("huge.wav"), (std::uintmax_t{2} << 30) + 1);
    Outcome outcome = run({"--decode", "huge.wav", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
    EXPECT_EQ(readFile(at("out.txt")), Pangram);
}

TEST_F(CliDecode, ACutFileSaysHowMuchItHolds) {
    record({"--record=20"}, at("whole.wav").string());
    const std::string whole = readFile(at("whole.wav"));
    const std::uint32_t samples = field(whole, 40) / 2;
    writeFile(at("cut.wav"), whole.substr(0, 44 + 2 * (samples / 2)));
    Outcome outcome = run({"--decode", "cut.wav", "out.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string told = "cut.wav ends early: it holds " + std::to_string(samples / 2) + " of the " +
                             std::to_string(samples) + " samples its header promises (50.0 %).\n";
    EXPECT_EQ(outcome.standardOutput.substr(0, told.size()), told);
    EXPECT_NE(outcome.standardOutput.find("Decoded "), std::string::npos);
}

// As arecord writes to a pipe: a length of 0x7FFFFFFF, which is no
// promise, read to the end and told as nothing missing.
TEST_F(CliDecode, AWaveStreamWithNoLengthIsReadFromAPipe) {
    record({"--record=20"}, at("whole.wav").string());
    std::string stream = readFile(at("whole.wav"));
    setField(stream, 4, 0x7FFFFFFFU);
    setField(stream, 40, 0x7FFFFFFFU);
    test::Run how;
    how.arguments = {"--decode", "-", "-"};
    how.standardInput = stream;
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, Pangram);
    EXPECT_EQ(outcome.standardError, decoded(52, "20.0", "20.0", "750"));
}

struct KeyLogCase {
    const char* name;
    const char* log;
    const char* why;  // the line under "Unable to decode input file"; null when it decodes
};

void PrintTo(const KeyLogCase& c, std::ostream* os) { *os << c.name; }

class CliDecodeKeyLog : public CliDecode, public testing::WithParamInterface<KeyLogCase> {};

TEST_P(CliDecodeKeyLog, IsReadOrRefusedByLine) {
    const KeyLogCase& c = GetParam();
    writeFile(at("keys"), c.log);
    Outcome outcome = run({"--decode", "keys", "out.txt"});
    if (c.why == nullptr) {
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
        EXPECT_EQ(readFile(at("out.txt")), "PARIS\n");
        return;
    }
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput,
              "\nUnable to decode input file, \"keys\"!\n" + std::string(c.why) + "\n\n" + AbnormalEnd);
}

// PARIS at 20 wpm (60 ms a unit) as events.
#define PARIS_EVENTS                                                        \
    "down 0\nup 60\ndown 120\nup 300\ndown 360\nup 540\ndown 600\nup 660\n" \
    "down 840\nup 900\ndown 960\nup 1140\n"                                 \
    "down 1320\nup 1380\ndown 1440\nup 1620\ndown 1680\nup 1740\n"          \
    "down 1920\nup 1980\ndown 2040\nup 2100\n"                              \
    "down 2280\nup 2340\ndown 2400\nup 2460\ndown 2520\nup 2580\n"

INSTANTIATE_TEST_SUITE_P(
    Table, CliDecodeKeyLog,
    testing::Values(KeyLogCase{"opening comments", "# PARIS, keyed by hand\n# at 20 wpm\n\n" PARIS_EVENTS, nullptr},
                    KeyLogCase{"a byte-order mark", "\xEF\xBB\xBF" PARIS_EVENTS, nullptr},
                    KeyLogCase{"a down without its up", "down 0\nup 60\ndown 120\ndown 300\nup 360\n",
                               "Its line 3 puts the key down, and no up follows it."},
                    KeyLogCase{"mixed forms", "down 0\nup 60\nMARK,60\n",
                               "Its line 3 mixes the log's two forms: down MS and up MS, or MARK,MS and SPACE,MS, "
                               "not both."},
                    KeyLogCase{"out of order", "down 100\nup 160\ndown 90\nup 200\n",
                               "Its line 3 gives a time before the time of the event above it."},
                    KeyLogCase{"a huge time", "down 0\nup 60\ndown 1e9\n",
                               "Its line 3 is no key event (down MS, up MS, MARK,MS or SPACE,MS)."},
                    KeyLogCase{"a time past a hundred days", "down 0\nup 60\ndown 9000000000000\nup 9000000000060\n",
                               "Its line 3 gives a time past the 100 days that plor reads."}));

// With libsndfile not loadable (hidden, in a mount namespace of plor's
// own, behind /dev/null), a WAV is still read by plor's own reader, for a
// sending test as for --decode: one reader for both; a FLAC is told as
// needing the library. Mounting needs root; elsewhere the test is skipped.
TEST_F(CliDecode, WithoutLibsndfileAWaveIsDecodedAndGradedAlike) {
    record({"--record=20"}, at("keyed.wav").string());
    record({"--record=20", "--format=flac"}, at("keyed.flac").string());
    fs::copy_file(PLOR_SOURCE_DIR "/examples/pangram.txt", at("test.txt"));
    const auto hidden = [&](std::vector<std::string> arguments) {
        test::Run how;
        how.wrapper = {"unshare",
                       "--mount",
                       "sh",
                       "-c",
                       "lib=$(ldconfig -p | sed -n 's/.*libsndfile\\.so\\.1 .*=> //p' | head -n 1); "
                       "[ -n \"$lib\" ] && mount --bind /dev/null \"$lib\" 2>/dev/null || exit 77; exec \"$@\"",
                       "sh"};
        how.arguments = std::move(arguments);
        return run(how);
    };
    const Outcome decoded = hidden({"--decode", "keyed.wav", "out.txt"});
    if (decoded.exitStatus == 77 || decoded.standardError.find("unshare") != std::string::npos)
        GTEST_SKIP() << "libsndfile cannot be hidden here (it needs root and mount namespaces)";
    EXPECT_EQ(decoded.exitStatus, 0) << decoded.standardOutput;
    EXPECT_EQ(readFile(at("out.txt")), Pangram);
    const Outcome graded = hidden({"--grade=keyed.wav", "test.txt", "grade.txt"});
    EXPECT_EQ(graded.exitStatus, 0) << graded.standardOutput;
    EXPECT_NE(readFile(at("grade.txt")).find("Sending errors:"), std::string::npos);
    const Outcome flac = hidden({"--decode", "keyed.flac", "out.txt"});
    EXPECT_EQ(flac.exitStatus, 1);
    EXPECT_NE(flac.standardOutput.find("(libsndfile) could not be loaded"), std::string::npos) << flac.standardOutput;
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
    if (std::system("multimon-ng -h >/dev/null 2>&1") != 0 &&
        std::system("command -v multimon-ng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "multimon-ng is not installed: the outside judge is skipped";
    for (const char* noise : {"--noise=20", "--noise=10"}) {
        record({"--record=20", noise}, at("judged.wav").string());
        writeFile(at("judged.raw"), readFile(at("judged.wav")).substr(44));
        const std::string command =
            "cd '" + dir_.string() +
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
