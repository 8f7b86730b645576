// The command line as a user types it: help, version, every option error,
// and the end of the options.
#include <map>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

// Runs the program with whole command lines and checks what it prints, its exit status and the
// files it leaves. Single tests cover help, version and the point where options end. Refused
// command lines sit in one table, whose rows are written out or built by badValue, and a
// parameterized test runs each row and expects status 2 with the error on standard output. The
// tests count on the fixture to supply now.txt, and the table's test on a directory that holds
// nothing else, so that a stray file shows as a difference.
TEST_F(Cli, HelpNamesEveryOptionAndWritesNothingElse) {
    Outcome help = run({"--help", "now.txt", "out.txt"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardError, "");
    // A search from the end that may start no later than position 0 can match just at the start,
    // so the usage line has to come first.
    EXPECT_EQ(help.standardOutput.rfind("Usage: plor [OPTION]... INPUT [OUTPUT]\n", 0), 0u) << help.standardOutput;
    for (const char* option :
         {"-u, --unsent", "--record=SPEED", "--format=NAME", "--tone=HZ", "--rate=HZ", "--rise=MS", "--noise=DB",
          "--grade=COPY", "--speed=S", "--pass=RULE", "--summary=CSV", "-h, --help", "-V, --version", "Exit status"})
        EXPECT_NE(help.standardOutput.find(option), std::string::npos) << option;
    EXPECT_FALSE(fs::exists(at("out.txt")));
    EXPECT_EQ(run({"-h"}).standardOutput, help.standardOutput);
    // Short options may be bundled: -u is taken and help still wins. Below, --he works because no
    // other long option begins that way, unlike --r in the error table, which is ambiguous.
    EXPECT_EQ(run({"-uh"}).standardOutput, help.standardOutput);
    EXPECT_EQ(run({"--he"}).standardOutput, help.standardOutput);
}

TEST_F(Cli, VersionComesFromTheBuild) {
    // The literals are joined by the compiler, so PLOR_VERSION has to be defined by the build as a
    // quoted string; a bare number would not compile here.
    const std::string version = "plor " PLOR_VERSION "\n";
    for (const char* option : {"--version", "-V"}) {
        Outcome outcome = run({option});
        EXPECT_EQ(outcome.standardOutput.substr(0, version.size()), version) << option;
        EXPECT_NE(outcome.standardOutput.find("MIT License"), std::string::npos);
        EXPECT_EQ(outcome.exitStatus, 0);
    }
}

// The version tells what a missing library left out of the build, and what
// it tells is what the build does: a PDF sheet is written where it says so,
// and refused where it says the build is without it.
TEST_F(Cli, VersionTellsWhatTheBuildHolds) {
    const std::string version = run({"--version"}).standardOutput;
    // The flag is taken from the program's own words, and the run below is held to it. One test
    // thus serves builds with and without cairo, and the next check makes sure that one of the two
    // sentences is there, so a reworded line cannot pass as a build without PDF.
    const bool pdf = version.find("Writes candidates' sheets as text and PDF.\n") != std::string::npos;
    EXPECT_TRUE(pdf || version.find("built without PDF (cairo)") != std::string::npos) << version;
    EXPECT_TRUE(version.find("Decodes WAV, FLAC") != std::string::npos ||
                version.find("Decodes WAV and key logs; built without FLAC") != std::string::npos)
        << version;
    Outcome sheet = run({"--compose=7", "exam.txt", "--sheet=sheet.pdf"});
    // The sheet's one font is the machine's to have, not the build's.
    if (pdf && sheet.exitStatus != 0 && sheet.standardOutput.find("fonts-dejavu-core") != std::string::npos) {
        GTEST_SKIP() << "the PDF sheet's font is not installed";
    }
    // Equality works both ways: a build that claims PDF has to succeed, and a build that says it
    // lacks PDF has to fail. Checking for success alone would let a wrong version text through.
    EXPECT_EQ(sheet.exitStatus == 0, pdf) << version << sheet.standardOutput;
}

struct OptionErrorCase {
    std::vector<std::string> arguments;
    std::string error;  // after "plor: "
};

// GoogleTest finds this function by the type of its argument and uses it to show a row's
// parameter, so a failure names the command line instead of dumping the bytes of the struct.
void PrintTo(const OptionErrorCase& c, std::ostream* os) {
    for (const std::string& a : c.arguments) *os << a << ' ';
}

class CliOptionErrors : public Cli, public testing::WithParamInterface<OptionErrorCase> {};

// Each error is one line naming the option as typed, then the usage text;
// nothing is opened, so no file appears.
TEST_P(CliOptionErrors, TellWhatIsWrongAndTouchNothing) {
    const OptionErrorCase& c = GetParam();
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, optionError(c.error));
    EXPECT_EQ(outcome.standardError, "");
    EXPECT_EQ(outcome.exitStatus, 2);
    std::vector<std::string> files;
    // The whole directory is listed, not just out.wav or out.txt, because the rows name different
    // outputs, such as a.wav, b.wav and s.csv. With a single name expected, the unspecified order
    // of the iterator does not matter.
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"now.txt"});
}

// A value out of its range is told with the range.
OptionErrorCase badValue(const std::string& option, const std::string& value) {
    // The key is the option's name without its dashes. A row for an option that has no entry makes
    // at() throw std::out_of_range, so add the sentence here before adding such a row.
    static const std::map<std::string, std::string> Allowed = {
        {"record", "SPEED is S or S/C, whole numbers with 1 <= S <= C <= 60"},
        {"tone", "HZ is a whole number with 200 <= HZ <= 3000"},
        {"rate", "HZ is a whole number with 8000 <= HZ <= 96000"},
        {"rise", "MS is a whole number with 0 <= MS <= 20"},
        {"grade", "COPY is the name of a file, or - for standard input"},
        {"speed", "S is a whole number with 1 <= S <= 60"},
        {"pass", "RULE is solid, errors:K (0 <= K <= 2097152) or quiz:K (0 <= K <= 99), or several joined by commas"},
        {"summary", "CSV is the name of a file (not -)"},
    };
    // badValue("tone", "199") runs --tone=199 now.txt out.wav and expects "invalid value '199' for
    // option '--tone': HZ is a whole number with 200 <= HZ <= 3000". The value is joined with "=",
    // so an empty one is still a value and not a missing argument.
    return {{"--" + option + "=" + value, "now.txt", "out.wav"},
            "invalid value '" + value + "' for option '--" + option + "': " + Allowed.at(option)};
}

// Ranges are tried just outside each edge, such as 199 and 3001 for the tone. Several rows hold
// the same options in another order, because the message depends on it: the option given first is
// named first. In --r=5 the prefix fits --record, --rate and --rise, hence "ambiguous".
INSTANTIATE_TEST_SUITE_P(
    Table, CliOptionErrors,
    testing::Values(
        OptionErrorCase{{"--bogus", "now.txt"}, "unrecognized option '--bogus'"},
        OptionErrorCase{{"--bogus=1", "now.txt"}, "unrecognized option '--bogus=1'"},
        OptionErrorCase{{"-x", "now.txt"}, "invalid option -- 'x'"},
        OptionErrorCase{{"-ux", "now.txt"}, "invalid option -- 'x'"},
        OptionErrorCase{{"--help=yes"}, "option '--help' doesn't allow an argument"},
        OptionErrorCase{{"--unsent=1", "now.txt"}, "option '--unsent' doesn't allow an argument"},
        OptionErrorCase{{"--record"}, "option '--record' requires an argument"},
        OptionErrorCase{{"--r=5", "now.txt", "out.wav"}, "option '--r' is ambiguous"},
        OptionErrorCase{{"-u"}, "no INPUT file given"}, OptionErrorCase{{"-u", "--"}, "no INPUT file given"},
        badValue("record", "0"), badValue("record", "61"), badValue("record", "13/12"), badValue("record", "5/"),
        badValue("record", "/15"), badValue("record", "+5"), badValue("record", " 5"), badValue("record", "5/15x"),
        badValue("record", "5/61"), badValue("record", ""), badValue("tone", "199"), badValue("tone", "3001"),
        badValue("tone", "7e2"), badValue("rate", "7999"), badValue("rate", "96001"), badValue("rise", "21"),
        badValue("rise", "-1"), badValue("grade", ""),
        OptionErrorCase{{"--tone=800", "now.txt", "out.txt"}, "'--tone' needs '--record' or '--decode'"},
        OptionErrorCase{{"--rise", "0", "now.txt", "out.txt"}, "'--rise' needs '--record'"},
        // Of several settings without their job, the first given is named.
        OptionErrorCase{{"--rate=8000", "--tone=800", "now.txt", "out.txt"}, "'--rate' needs '--record'"},
        OptionErrorCase{{"now.txt", "--tone=800", "out.txt", "--rise=3"}, "'--tone' needs '--record' or '--decode'"},
        OptionErrorCase{{"--grade=now.txt", "now.txt", "--tone=800"}, "'--tone' needs '--record' or '--decode'"},
        // Options after the files are options.
        OptionErrorCase{{"now.txt", "-x"}, "invalid option -- 'x'"},
        OptionErrorCase{{"now.txt", "out.txt", "--record=0"},
                        "invalid value '0' for option '--record': SPEED is S or S/C, whole "
                        "numbers with 1 <= S <= C <= 60"},
        OptionErrorCase{{"--record=13", "--grade=now.txt", "now.txt", "out.txt"},
                        "options '--record' and '--grade' cannot go together"},
        OptionErrorCase{{"--grade=now.txt", "now.txt", "--record=5", "out.txt"},
                        "options '--grade' and '--record' cannot go together"},
        OptionErrorCase{{"--record=13", "now.txt"},
                        "'--record' needs INPUT and OUTPUT files (OUTPUT - is standard output)"},
        OptionErrorCase{{"--record=13", "now.txt", "a.wav", "b.wav"},
                        "'--record' needs INPUT and OUTPUT files (OUTPUT - is standard output)"},
        OptionErrorCase{{"--grade=-", "-", "out.txt"}, "INPUT and COPY cannot both be standard input"},
        OptionErrorCase{{"--grade=-", "--grade=now.txt", "--grade=-", "now.txt", "out.txt"},
                        "two COPY files cannot both be standard input"},
        // The grading's rules: their values, and only with --grade.
        badValue("speed", "0"), badValue("speed", "61"), badValue("speed", "5.5"), badValue("pass", "often"),
        badValue("pass", "errors:-1"), badValue("pass", "errors:"), badValue("pass", "errors:2097153"),
        badValue("summary", "-"), badValue("summary", ""),
        OptionErrorCase{{"--speed=13", "now.txt", "out.txt"}, "'--speed' needs '--grade' or '--compose'"},
        OptionErrorCase{{"--pass=solid", "now.txt", "out.txt"}, "'--pass' needs '--grade'"},
        OptionErrorCase{{"--record=13", "--pass=errors:3", "now.txt", "out.wav"}, "'--pass' needs '--grade'"},
        OptionErrorCase{{"--summary=s.csv", "now.txt"}, "'--summary' needs '--grade'"},
        OptionErrorCase{{"--grade=now.txt", "--summary=out.txt", "now.txt", "out.txt"},
                        "the summary CSV and OUTPUT cannot be the same file"}));

// A file whose name begins with "-" comes after "--", or with a path.
TEST_F(Cli, FileNamedLikeAnOptionAfterTheEndOfOptions) {
    // The copy holds the text whose report is the golden one, so a matching out.txt proves that
    // the file was read as INPUT and its name not taken for the option -x, which the error table
    // shows refused.
    writeFile(at("-x"), NowText);
    const std::string report = sourceFile("tests/golden/now.report");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--", "-x", "out.txt"}, {"./-x", "out.txt"}}) {
        Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.standardOutput, NormalEnd) << arguments[0];
        EXPECT_EQ(readFile(at("out.txt")), report);
    }
}

// Options may follow the files, as with GNU tools; with POSIXLY_CORRECT they
// end at the first file, and what follows it is a file whatever it looks like.
TEST_F(Cli, OptionsAfterTheFilesAreOptions) {
    const std::string report = sourceFile("tests/golden/now.report");
    Outcome outcome = run({"now.txt", "out.txt", "-u"});
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(readFile(at("out.txt")), report);
    // The golden report comes out with -u and without it, as the strict run below shows, so the
    // report cannot tell whether -u was read as an option. The missing file of that name does.
    EXPECT_FALSE(fs::exists(at("-u")));

    outcome = run({"now.txt", "--record=13", "out.wav"});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardOutput;
    // A WAV file begins with the bytes RIFF, so this tells a recording from a text report without
    // comparing the sound.
    EXPECT_EQ(readFile(at("out.wav")).substr(0, 4), "RIFF");

    // The qualifier is needed: inside a fixture the plain name Run finds a member function of
    // testing::Test first. The struct form of run is used because this run also sets an
    // environment variable.
    test::Run strict;
    strict.arguments = {"now.txt", "-u"};
    strict.environment = {"POSIXLY_CORRECT=1"};
    outcome = run(strict);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.standardError, "");
    // Here -u stands after the first file, so it is the OUTPUT file and receives the report.
    EXPECT_EQ(readFile(at("-u")), report);
}

}  // namespace
}  // namespace plor
