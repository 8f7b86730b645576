// The band conditions from the command line: each value refused with its
// range, a condition without --record, a second station off the tone's
// range; a seed that gives the same file on every run and another that does
// not; the sending time told with the word space in it.
#include <map>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

struct BandErrorCase {
    std::vector<std::string> arguments;
    std::string error;  // after "plor: "
};

void PrintTo(const BandErrorCase& c, std::ostream* os) {
    for (const std::string& a : c.arguments) *os << a << ' ';
}

class CliBandErrors : public Cli, public testing::WithParamInterface<BandErrorCase> {};

// Each is an option error: one line, the usage, exit status 2, and no file.
TEST_P(CliBandErrors, TellWhatIsWrongAndTouchNothing) {
    const BandErrorCase& c = GetParam();
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, optionError(c.error));
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_FALSE(fs::exists(at("out.wav")));
}

BandErrorCase badValue(const std::string& option, const std::string& value) {
    static const std::map<std::string, std::string> Allowed = {
        {"noise", "DB is a whole number with -10 <= DB <= 40"},
        {"fading", "FADING is PERIOD[/DEPTH][/random], whole numbers with 1 <= PERIOD <= 120 and 1 <= DEPTH <= 100"},
        {"qrm", "QRM is [+|-]OFFSET[/DB], whole numbers with 20 <= OFFSET <= 1000 and -30 <= DB <= 10"},
        {"jitter", "PCT is a whole number with 1 <= PCT <= 18"},
        {"word-space", "N is a whole number with 1 <= N <= 50"},
        {"seed", "N is a whole number with 0 <= N <= 4294967295"},
    };
    return {{"--record=13", "--" + option + "=" + value, "now.txt", "out.wav"},
            "invalid value '" + value + "' for option '--" + option + "': " + Allowed.at(option)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliBandErrors,
    testing::Values(badValue("noise", "-11"), badValue("noise", "41"), badValue("noise", "+5"), badValue("noise", ""),
                    badValue("fading", "0"), badValue("fading", "8/0"), badValue("fading", "8/101"),
                    badValue("fading", "random"), badValue("qrm", "0"), badValue("qrm", "19"), badValue("qrm", "1001"),
                    badValue("qrm", "300/11"), badValue("qrm", "300/-31"), badValue("jitter", "0"),
                    badValue("jitter", "19"), badValue("word-space", "0"), badValue("word-space", "51"),
                    badValue("seed", "4294967296"), badValue("seed", "-1"),
                    BandErrorCase{{"--noise=10", "now.txt", "out.wav"}, "'--noise' needs '--record'"},
                    BandErrorCase{{"now.txt", "out.wav", "--seed=3"}, "'--seed' needs '--record'"},
                    BandErrorCase{{"--grade=now.txt", "--jitter=5", "now.txt"}, "'--jitter' needs '--record'"},
                    BandErrorCase{{"--word-space=2", "--fading=8", "now.txt", "out.wav"},
                                  "'--word-space' needs '--record'"},
                    // The second station's tone is the tone and the offset,
                    // given in either order.
                    BandErrorCase{{"--record=13", "--qrm=-600", "now.txt", "out.wav"},
                                  "'--qrm' puts the second station at 150 Hz: the tone and OFFSET must make "
                                  "200 <= HZ <= 3000"},
                    BandErrorCase{{"--qrm=+1000", "--record=13", "--tone=2500", "now.txt", "out.wav"},
                                  "'--qrm' puts the second station at 3500 Hz: the tone and OFFSET must make "
                                  "200 <= HZ <= 3000"}));

TEST_F(Cli, HelpNamesEveryBandCondition) {
    const std::string help = run({"--help"}).standardOutput;
    for (const char* option : {"--noise=DB", "--fading=PERIOD[/DEPTH][/random]", "--qrm=OFFSET[/DB]", "--jitter=PCT",
                               "--word-space=N", "--seed=N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST_F(Cli, BandConditionsGiveTheSameFileForASeedAndAnotherForAnother) {
    const std::vector<std::string> conditions = {"--record=18",   "--noise=6",  "--fading=4/50/random",
                                                 "--qrm=-250/-8", "--jitter=7", "--word-space=2"};
    auto recordWith = [&](const std::string& seed, const std::string& output) {
        std::vector<std::string> arguments = conditions;
        if (!seed.empty()) arguments.push_back("--seed=" + seed);
        arguments.insert(arguments.end(), {"now.txt", output});
        Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
        return readFile(at(output));
    };
    const std::string first = recordWith("", "first.wav");
    EXPECT_EQ(recordWith("1", "again.wav"), first);  // 1 is the seed when none is given
    EXPECT_NE(recordWith("2", "other.wav"), first);
    // Without conditions, the file is the clean recording as before.
    ASSERT_EQ(run({"--record=18", "now.txt", "clean.wav"}).exitStatus, 0);
    ASSERT_EQ(run({"--record=18", "--seed=9", "now.txt", "seeded.wav"}).exitStatus, 0);
    EXPECT_EQ(readFile(at("seeded.wav")), readFile(at("clean.wav")));
}

// PARIS sent 20 times lasts a minute less its last word gap; 4 more units in
// each of its 19 word gaps at 20 wpm add 19 * 4 * 0.06 s.
TEST_F(Cli, SendingTimeHoldsTheWordSpace) {
    std::string paris;
    for (int i = 0; i < 20; ++i) paris += "PARIS ";
    writeFile(at("paris.txt"), paris);
    Outcome outcome = run({"--record=20", "--word-space=4", "--rate=8000", "paris.txt", "paris.wav"});
    EXPECT_EQ(outcome.standardOutput,
              "This recording lasts     1.07 minutes at 20 wpm, characters at 20 wpm.\n" + NormalEnd);
}

}  // namespace
}  // namespace plor
