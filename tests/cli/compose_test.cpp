// --compose from the command line: the text, its key and its sheet, checked
// by plor's own report and recording (the PDF sheet by its judges in
// sheet_pdf_test.cpp); the status line;
// standard output; the option errors of the job; and a key or a sheet that
// may not go over the text or where the text goes.
#include <cstdio>
#include <cstdlib>

#include "support/cli_fixture.hpp"
#include "text/decimal.hpp"
#include "text/sent_text.hpp"

namespace plor {
namespace {

using namespace test;

// The slots of the golden exam of seed 7 (tests/golden/compose-7.*), as
// the report counts them, and what plor tells of it and the report says.
SlotCount goldenSlots() {
    SentText sent;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns one. A text that cannot be added is thus reported, and
    // the count is still returned.
    EXPECT_TRUE(sent.add(sourceFile("tests/golden/compose-7.txt")));
    return sent.slots();
}

// What plor tells of the golden exam: its slots as the report counts them,
// then, after "recorded at 5 wpm it lasts", the recording's length, which
// ComposedExamTellsTheRecordingsLength checks.
std::string sevenTold() {
    return "Composed exam 7: " + std::to_string(goldenSlots()) + " slots; recorded at 5 wpm it lasts ";
}

bool toldSeven(const std::string& told) {
    const std::string head = sevenTold();
    if (told.compare(0, head.size(), head) != 0) return false;
    double minutes = 0;
    char rest[16] = {};
    // The number and the dots are the two conversions counted, so "5.02 minutes." gives 2, while a
    // line without the full stop gives 1. The 15 leaves room in rest for the closing zero. The
    // length is compared before the subtraction, which would otherwise wrap for a text shorter
    // than NormalEnd.
    return std::sscanf(told.c_str() + head.size(), "%lf minutes%15[.]", &minutes, rest) == 2 &&
           told.size() > NormalEnd.size() && told.substr(told.size() - NormalEnd.size()) == NormalEnd;
}

std::string sevenContains() {
    char line[64];
    // The count is padded to five columns, as in the report's line, so a count of 312 is looked
    // for with two more spaces in front of it. The cast makes the argument fit %lld whatever
    // integer type SlotCount is.
    std::snprintf(line, sizeof line, "This test contains %5lld characters", static_cast<long long>(goldenSlots()));
    return line;
}

TEST_F(Cli, ComposedExamIsWhatTheReportAsks) {
    Outcome composed = run({"--compose=7", "exam.txt", "--quiz=quiz.txt"});
    EXPECT_EQ(composed.exitStatus, 0);
    EXPECT_TRUE(toldSeven(composed.standardOutput)) << composed.standardOutput;
    // Text and key are compared byte for byte with the golden files, so a change in what the
    // composer makes of seed 7 shows here, and the golden files then have to change together.
    EXPECT_EQ(readFile(at("exam.txt")), sourceFile("tests/golden/compose-7.txt"));
    EXPECT_EQ(readFile(at("quiz.txt")), sourceFile("tests/golden/compose-7.quiz"));

    // The exam just written is the input of this run, so the order of the two runs matters. The
    // report is an independent count: it has to find the required characters and the same number
    // of slots that the status line told.
    Outcome report = run({"exam.txt", "exam.report"});
    EXPECT_EQ(report.exitStatus, 0);
    const std::string listing = readFile(at("exam.report"));
    EXPECT_NE(listing.find("All required characters are contained in this test."), std::string::npos) << listing;
    EXPECT_NE(listing.find(sevenContains()), std::string::npos) << listing;
}

// The options are what is typed; minutes and wpm are what the status line has to tell for them.
// They are kept apart because a row may leave an option out and expect its default.
struct Asked {
    std::vector<std::string> options;
    int minutes;
    int wpm;
};

class CliComposedLengths : public Cli, public testing::WithParamInterface<Asked> {};

// The minutes told are those asked within 3 %, and the slots told the
// report's.
TEST_P(CliComposedLengths, AreTheMinutesAskedAndTheReportsSlots) {
    const Asked& c = GetParam();
    std::vector<std::string> arguments = c.options;
    arguments.push_back("exam.txt");
    Outcome composed = run(arguments);
    ASSERT_EQ(composed.exitStatus, 0) << composed.standardOutput;
    int slots = 0;
    int wpm = 0;
    double minutes = 0;
    // The seed is matched by %*u but not stored, so three conversions are counted, not four, and
    // the largest 64-bit seed needs no variable. The assertion is fatal because the checks below
    // would otherwise compare the zeros set above.
    ASSERT_EQ(
        std::sscanf(composed.standardOutput.c_str(),
                    "Composed exam %*u: %d slots; recorded at %d wpm it lasts %lf minutes.", &slots, &wpm, &minutes),
        3)
        << composed.standardOutput;
    // The margin grows with the length: 0.09 minutes for an exam of 3 minutes, 1.8 for one of 60.
    EXPECT_NEAR(minutes, c.minutes, 0.03 * c.minutes);
    EXPECT_EQ(wpm, c.wpm);
    ASSERT_EQ(run({"exam.txt", "exam.report"}).exitStatus, 0);
    const std::string listing = readFile(at("exam.report"));
    EXPECT_NE(listing.find("All required characters are contained in this test."), std::string::npos);
    char contains[64];
    std::snprintf(contains, sizeof contains, "This test contains %5d characters", slots);
    EXPECT_NE(listing.find(contains), std::string::npos) << listing;
}

// The first row gives neither speed nor length and so fixes the defaults, 5 minutes at 5 wpm. The
// others take the largest seed, values given as separate arguments, and the longest exam, with the
// options in varying order.
INSTANTIATE_TEST_SUITE_P(Table, CliComposedLengths,
                         testing::Values(Asked{{"--compose=0"}, 5, 5},
                                         Asked{{"--compose=18446744073709551615", "--speed=13", "--minutes=3"}, 3, 13},
                                         Asked{{"--compose", "12", "--minutes", "1", "--speed", "40"}, 1, 40},
                                         Asked{{"--speed=20", "--compose=3", "--minutes=60"}, 60, 20}));

TEST_F(Cli, ComposedExamAndQuizGoToStandardOutput) {
    // This run writes both files, and they are the measure for the two runs below, which send
    // first the text and then the quiz to standard output.
    ASSERT_EQ(run({"--compose=7", "exam.txt", "--quiz=quiz.txt"}).exitStatus, 0);
    test::Run text;
    text.arguments = {"--compose=7", "-"};
    Outcome toOutput = run(text);
    EXPECT_EQ(toOutput.standardOutput, readFile(at("exam.txt")));
    // With the text on standard output, the status line moves to standard error; mixed into the
    // text, it would become part of the exam. The equality above also proves that nothing else was
    // printed there.
    EXPECT_TRUE(toldSeven(toOutput.standardError)) << toOutput.standardError;
    EXPECT_EQ(toOutput.exitStatus, 0);

    test::Run quiz;
    quiz.arguments = {"--compose=7", "--quiz=-", "again.txt"};
    Outcome quizOut = run(quiz);
    EXPECT_EQ(quizOut.standardOutput, readFile(at("quiz.txt")));
    EXPECT_EQ(readFile(at("again.txt")), readFile(at("exam.txt")));
    EXPECT_NE(quizOut.standardError.find(NormalEnd), std::string::npos);
    EXPECT_EQ(quizOut.exitStatus, 0);
}

// The quiz never replaces the text it asks about, under any name; the
// refusal comes before anything is written, so an old text stays as it was.
TEST_F(Cli, QuizIsNeverWrittenOverTheText) {
    writeFile(at("exam.txt"), "an old exam\n");
    // The link gives the exam a second name. Comparing the names as typed cannot find this, so the
    // refusal comes when the file is opened, with status 1. The same name typed twice is an option
    // error with status 2, as the table below has it.
    fs::create_symlink("exam.txt", at("link.txt"));
    Outcome outcome = run({"--compose=7", "exam.txt", "--quiz=link.txt"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardOutput, failure("open quiz file", "link.txt", why::AnotherOutput));
    EXPECT_EQ(readFile(at("exam.txt")), "an old exam\n");
}

TEST_F(Cli, ComposedExamOnAFullDiskIsAFailure) {
    // On Linux, /dev/full opens normally and fails each write with "no space left", so these runs
    // reach the writing step and fail there, not at the opening.
    Outcome text = run({"--compose=7", "/dev/full"});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.standardOutput, failure("write output file", "/dev/full"));
    // The quiz is named in the failure, and the text it failed beside is
    // not made.
    Outcome quiz = run({"--compose=7", "exam.txt", "--quiz=/dev/full"});
    EXPECT_EQ(quiz.exitStatus, 1);
    EXPECT_EQ(quiz.standardOutput, failure("write quiz file", "/dev/full"));
    EXPECT_FALSE(fs::exists(at("exam.txt")));
}

struct ComposeError {
    std::vector<std::string> arguments;
    std::string error;  // after "plor: "
};

// Shows a failing row as its command line; GoogleTest picks the function up through the type of
// its argument.
void PrintTo(const ComposeError& c, std::ostream* os) {
    for (const std::string& a : c.arguments) *os << a << ' ';
}

class CliComposeErrors : public Cli, public testing::WithParamInterface<ComposeError> {};

TEST_P(CliComposeErrors, TellWhatIsWrongAndTouchNothing) {
    const ComposeError& c = GetParam();
    Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.standardOutput, optionError(c.error));
    EXPECT_EQ(outcome.exitStatus, 2);
    // Listing the directory covers the text, the key and the sheet under whatever names a row
    // gives them. The fixture's now.txt is the one file allowed, so a row that wrote exam.txt
    // before it was refused would fail.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"now.txt"});
}

const std::string SeedRange = "SEED is a whole number with 0 <= SEED <= 18446744073709551615";
// A speed meets two ranges. The option itself takes 1 to 60, so 61 is refused with that range; 4
// and 41 pass it and are refused with this narrower one, which holds just for a composed exam.
const std::string ComposeSpeedRange = "a composed exam's S is a whole number with 5 <= S <= 40";
const std::string MinutesRange = "M is a whole number with 1 <= M <= 60";

// The first rows show that the shortest length depends on the speed: 5 minutes at 5 wpm, 3 minutes
// at 13 wpm. The row with --speed=41 before --compose shows that the narrower range applies
// whichever comes first. Later rows cover options that lack their job, the number of files, and
// outputs that share a name.
INSTANTIATE_TEST_SUITE_P(
    Table, CliComposeErrors,
    testing::Values(
        ComposeError{{"--compose=7", "--minutes=4", "exam.txt"},
                     "a composed exam at 5 wpm lasts at least 5 minutes ('--minutes=5'): a "
                     "shorter one cannot hold all 43 characters"},
        ComposeError{{"--compose=7", "--speed=13", "--minutes=2", "exam.txt"},
                     "a composed exam at 13 wpm lasts at least 3 minutes ('--minutes=3'): a "
                     "shorter one cannot hold all 43 characters"},
        ComposeError{{"--compose=-1", "exam.txt"}, "invalid value '-1' for option '--compose': " + SeedRange},
        ComposeError{{"--compose=18446744073709551616", "exam.txt"},
                     "invalid value '18446744073709551616' for option '--compose': " + SeedRange},
        ComposeError{{"--compose=7", "--speed=4", "exam.txt"},
                     "invalid value '4' for option '--speed': " + ComposeSpeedRange},
        ComposeError{{"--speed=41", "exam.txt", "--compose=7"},
                     "invalid value '41' for option '--speed': " + ComposeSpeedRange},
        ComposeError{{"--compose=7", "--speed=61", "exam.txt"},
                     "invalid value '61' for option '--speed': S is a whole number with 1 <= S <= 60"},
        ComposeError{{"--compose=7", "--minutes=0", "exam.txt"},
                     "invalid value '0' for option '--minutes': " + MinutesRange},
        ComposeError{{"--compose=7", "--minutes=61", "exam.txt"},
                     "invalid value '61' for option '--minutes': " + MinutesRange},
        ComposeError{{"--speed=5", "now.txt"}, "'--speed' needs '--grade' or '--compose'"},
        ComposeError{{"--grade=now.txt", "--minutes=5", "now.txt"}, "'--minutes' needs '--compose'"},
        ComposeError{{"now.txt", "--quiz=quiz.txt"}, "'--quiz' needs '--grade' or '--compose'"},
        ComposeError{{"--compose=7", "-u", "exam.txt"}, "'--unsent' cannot go with '--compose'"},
        ComposeError{{"--compose=7", "--record=5", "exam.txt"},
                     "options '--compose' and '--record' cannot go together"},
        ComposeError{{"--compose=7", "--tone=800", "exam.txt"}, "'--tone' needs '--record' or '--decode'"},
        ComposeError{{"--compose=7"}, "'--compose' needs one OUTPUT file (OUTPUT - is standard output)"},
        ComposeError{{"--compose=7", "now.txt", "exam.txt"},
                     "'--compose' needs one OUTPUT file (OUTPUT - is standard output)"},
        ComposeError{{"--compose=7", "--quiz=-", "-"}, "QUIZ and OUTPUT cannot be the same file"},
        ComposeError{{"--compose=7", "--quiz=exam.txt", "exam.txt"}, "QUIZ and OUTPUT cannot be the same file"},
        ComposeError{{"--compose=7", "--sheet=exam.txt", "exam.txt"}, "SHEET and OUTPUT cannot be the same file"},
        ComposeError{{"--compose=7", "--sheet=-", "-"}, "SHEET and OUTPUT cannot be the same file"},
        ComposeError{{"--compose=7", "--sheet=key.txt", "--quiz=key.txt", "exam.txt"},
                     "SHEET and QUIZ cannot be the same file"},
        ComposeError{{"now.txt", "--sheet=sheet.txt"}, "'--sheet' needs '--compose'"},
        ComposeError{{"--compose=7", "--sheet=", "exam.txt"},
                     "invalid value '' for option '--sheet': SHEET is the name of a file, or - for standard output"},
        ComposeError{{"--compose=7", "--paper=a5", "--sheet=s.pdf", "exam.txt"},
                     "invalid value 'a5' for option '--paper': PAPER is a4 or letter"},
        ComposeError{{"--compose=7", "--month=0", "exam.txt"},
                     "invalid value '0' for option '--month': M is a whole number with 1 <= M <= 12"},
        ComposeError{{"--compose=7", "--month=13", "exam.txt"},
                     "invalid value '13' for option '--month': M is a whole number with 1 <= M <= 12"},
        ComposeError{{"--grade=now.txt", "--month=5", "now.txt"}, "'--month' needs '--compose'"}));

}  // namespace
}  // namespace plor

namespace plor {
namespace {

using namespace test;

// The composed exam of examples/ and the README is what plor composes now.
TEST_F(Cli, ExampleExamIsTheComposersOwn) {
    Outcome outcome =
        run({"--compose=2027", "--speed=13", "--minutes=3", "exam.txt", "--quiz=quiz.txt", "--sheet=sheet.txt"});
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string text = readFile(at("exam.txt"));
    // Text, key, sheet and the two README blocks come from this one command. When the composer's
    // output changes, all of them have to be made again with these same options.
    EXPECT_EQ(text, sourceFile("examples/composed.txt"));
    EXPECT_EQ(readFile(at("quiz.txt")), sourceFile("examples/composed.quiz"));
    EXPECT_EQ(readFile(at("sheet.txt")), sourceFile("examples/composed.sheet"));
    const std::string readme = sourceFile("README.md");
    EXPECT_NE(readme.find("```text\n" + text + "```\n"), std::string::npos);
    // The status output has to stand in the README as a whole block, line ends included, so a
    // change of a single digit in the told length fails here.
    EXPECT_NE(readme.find("```text\n" + outcome.standardOutput + "```\n"), std::string::npos);
}

}  // namespace
}  // namespace plor

namespace plor {
namespace {

using namespace test;

// A text written to a named pipe is not opened again to guard the quiz,
// which would wait for a writer that never comes.
TEST_F(Cli, ComposedExamToANamedPipeLeavesTheQuizToItsFile) {
    ASSERT_EQ(mkfifo(at("exam.fifo").c_str(), 0600), 0);
    std::string text;
    // Opening a named pipe for writing waits until someone opens it for reading, so the reader has
    // to run beside the program. Started after run, it would come too late.
    std::thread reader([&] { text = readFile(at("exam.fifo")); });
    Outcome outcome = run({"--compose=7", "exam.fifo", "--quiz=quiz.txt"});
    // The join comes before text is looked at: until the thread has ended, it may still be writing
    // to that string.
    reader.join();
    EXPECT_EQ(outcome.exitStatus, 0);
    // A second opening of the pipe would find no partner and hang, which would show as a run
    // stopped by its time limit.
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(text, sourceFile("tests/golden/compose-7.txt"));
    EXPECT_EQ(readFile(at("quiz.txt")), sourceFile("tests/golden/compose-7.quiz"));
}

}  // namespace
}  // namespace plor

namespace plor {
namespace {

using namespace test;

// The status line's recording length is the one the recording of the text
// tells, at the speed's default timing, and the one the key gives.
TEST_F(Cli, ComposedExamTellsTheRecordingsLength) {
    for (const char* speed : {"5", "13", "20"}) {
        SCOPED_TRACE(std::string(speed) + " wpm");
        Outcome composed = run({"--compose=7", std::string("--speed=") + speed, "exam.txt", "--quiz=key.txt"});
        ASSERT_EQ(composed.exitStatus, 0) << composed.standardOutput;
        const std::string told = composed.standardOutput;
        // The key is read before the local variable at is declared below, because from there on
        // that name hides the fixture's at() for the rest of the loop body.
        const std::string key = readFile(at("key.txt"));
        const std::string recordedAt = std::string("; recorded at ") + speed + " wpm it lasts ";
        const std::size_t at = told.find(recordedAt);
        ASSERT_NE(at, std::string::npos) << told;
        // Cuts the number out as text. At 5 wpm recordedAt has 29 characters; for a number of four
        // characters, such as 5.02, " minutes." begins 33 after at, and 33 - 29 = 4 are taken.
        // Kept as text, the length has to agree in its rounding too, not just in value.
        const std::string minutes =
            told.substr(at + recordedAt.size(), told.find(" minutes.", at) - at - recordedAt.size());
        EXPECT_NE(key.find(" wpm, " + minutes + " minutes as recorded, "), std::string::npos) << key;
        Outcome recorded = run({std::string("--record=") + speed, "exam.txt", "exam.wav"});
        ASSERT_EQ(recorded.exitStatus, 0) << recorded.standardOutput;
        char line[96];
        // The recording's line pads the length to eight columns and the speed to two, so 5 wpm is
        // looked for as " 5 wpm". The same digits that the status line told have to stand there.
        std::snprintf(line, sizeof line, "This recording lasts %8s minutes at %2s wpm", minutes.c_str(), speed);
        EXPECT_NE(recorded.standardOutput.find(line), std::string::npos) << recorded.standardOutput << line;
    }
}

// The rows of the key are the rows of the report's listing of the text.
TEST_F(Cli, KeyListsTheTestAsTheReportDoes) {
    ASSERT_EQ(run({"--compose=31", "--speed=20", "--minutes=3", "exam.txt", "--quiz=key.txt"}).exitStatus, 0);
    ASSERT_EQ(run({"exam.txt", "exam.report"}).exitStatus, 0);
    // Takes the lines between the ruler and the next blank line. Without a ruler the result is
    // empty; without a blank line the length wraps to a huge number and substr stops at the end of
    // the text.
    const auto rowsOf = [](const std::string& text) {
        const std::string ruler = "      ....5...10...15...20...25\n";
        const std::size_t from = text.find(ruler);
        if (from == std::string::npos) return std::string();
        const std::size_t start = from + ruler.size();
        return text.substr(start, text.find("\n\n", start) - start);
    };
    const std::string rows = rowsOf(readFile(at("key.txt")));
    // Two texts that both lack the ruler would give two empty strings and compare equal, so the
    // rows are first required to exist.
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows, rowsOf(readFile(at("exam.report"))));
}

TEST_F(Cli, SheetIsTheGoldenOneAndGoesToStandardOutput) {
    Outcome toFile = run({"--compose=7", "exam.txt", "--sheet=sheet.txt"});
    EXPECT_EQ(toFile.exitStatus, 0);
    EXPECT_EQ(readFile(at("sheet.txt")), sourceFile("tests/golden/compose-7.sheet"));
    // The sheet gives the length the status line tells the recording lasts.
    const std::string lasts = "it lasts ";
    // When the phrase is not found, npos + 9 wraps round to 8, which is less than the 9 characters
    // of lasts, so the assertion below stops the test before a wrong piece is cut out.
    const std::size_t from = toFile.standardOutput.find(lasts) + lasts.size();
    ASSERT_GE(from, lasts.size()) << toFile.standardOutput;
    const std::string minutes = toFile.standardOutput.substr(from, toFile.standardOutput.find(' ', from) - from);
    // The line is matched from the newline before it to the one after it, so the sheet may add
    // nothing to it, and the length has to have the same digits as in the status line.
    EXPECT_NE(readFile(at("sheet.txt")).find("\nExam 7: 5 wpm, " + minutes + " minutes\n"), std::string::npos)
        << minutes;
    Outcome toOutput = run({"--compose=7", "again.txt", "--sheet=-"});
    EXPECT_EQ(toOutput.exitStatus, 0);
    EXPECT_EQ(toOutput.standardOutput, sourceFile("tests/golden/compose-7.sheet"));
    // The sheet takes standard output here, so the status line goes to standard error, as it does
    // for the text and the quiz.
    EXPECT_TRUE(toldSeven(toOutput.standardError)) << toOutput.standardError;
    Outcome full = run({"--compose=7", "exam.txt", "--sheet=/dev/full"});
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.standardOutput, failure("write sheet file", "/dev/full"));
    // The key and the sheet cannot both take standard output, nor the text
    // and the sheet under two names of it.
    Outcome both = run({"--compose=7", "exam.txt", "--quiz=-", "--sheet=-"});
    // Two dashes are the same name, so this is seen while the options are read and ends with
    // status 2. In the run below, "-" and /dev/stdout differ as names, and the clash ends as a
    // failure with status 1.
    EXPECT_EQ(both.exitStatus, 2);
    EXPECT_EQ(both.standardOutput, optionError("SHEET and QUIZ cannot be the same file"));
    Outcome named = run({"--compose=7", "-", "--sheet=/dev/stdout"});
    EXPECT_EQ(named.exitStatus, 1);
}

}  // namespace
}  // namespace plor
