// A file's name reaches the terminal only as text: controls and format
// characters in a name are shown escaped in the status messages and in the
// notes, however the name was typed.
#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

// A name that would set the terminal's title and turn the line around.
const std::string HostileName =
    "t\x1b]0;owned\x07\xe2\x80\xae"
    "txt.exe";
const std::string HostileShown = "t\\x1B]0;owned\\x07\\u202Etxt.exe";

TEST_F(Cli, AMessageShowsANameEscaped) {
    Outcome outcome = run({HostileName, "out.txt"});
    EXPECT_EQ(outcome.standardOutput, failure("open input file", HostileShown, why::NoSuchFile));
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST_F(Cli, NotesShowTheTextsNameEscaped) {
    writeFile(at(HostileName), "(\n");
    test::Run how;
    how.arguments = {"--unsent", HostileName, "out.txt"};
    Outcome outcome = run(how);
    EXPECT_EQ(outcome.standardError, HostileShown + ":1:1: \"(\" is not sent\n");
    EXPECT_EQ(outcome.exitStatus, 0);
}

}  // namespace
}  // namespace plor
