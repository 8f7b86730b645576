// The outputs and the inputs of a run at the edges of what the system
// gives: a session of more copies than the run may hold open at once, and
// a CSV asked for while standard output's reader leaves early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_fixture.hpp"

namespace plor {
namespace {

using namespace test;

class CliOutputs : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        writeFile(at("test.txt"), sourceFile("examples/practice.txt"));
        writeFile(at("copy.txt"), sourceFile("tests/data/practice-copy.txt"));
    }

    /// A session of `count` copies, each the same copy under its own name.
    std::vector<std::string> session(int count) {
        std::vector<std::string> arguments;
        for (int k = 0; k < count; ++k) {
            const std::string name = "copy" + std::to_string(k) + ".txt";
            writeFile(at(name), readFile(at("copy.txt")));
            arguments.push_back("--grade=" + name);
        }
        return arguments;
    }
};

// Each copy of a session is opened when its turn comes: 60 copies under a
// limit of 32 descriptors are all graded, and the output stands.
TEST_F(CliOutputs, ASessionOfMoreCopiesThanDescriptorsIsGradedWhole) {
    test::Run r;
    r.wrapper = {"sh", "-c", "ulimit -n 32; exec \"$@\"", "sh"};
    r.arguments = session(60);
    r.arguments.insert(r.arguments.end(), {"--summary=s.csv", "test.txt", "out.txt"});
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.standardOutput, NormalEnd);
    EXPECT_EQ(outcome.exitStatus, 0);
    const std::string report = readFile(at("out.txt"));
    EXPECT_EQ(report.find("not graded"), std::string::npos) << report.substr(0, 2000);
    EXPECT_NE(report.find("copy59.txt"), std::string::npos);
}

// With the gradings on standard output and a reader that leaves (head,
// less), the CSV asked for is still written whole, and the lost output is
// told with status 1.
TEST_F(CliOutputs, ACsvIsWrittenWholeWhenStandardOutputsReaderLeaves) {
    std::vector<std::string> arguments = session(30);
    arguments.insert(arguments.end(), {"--summary=whole.csv", "test.txt", "whole.txt"});
    ASSERT_EQ(run(arguments).exitStatus, 0);

    test::Run r;
    r.arguments = session(30);
    r.arguments.insert(r.arguments.end(), {"--summary=s.csv", "test.txt", "-"});
    r.standardOutput = StandardOutput::Closed;
    Outcome outcome = run(r);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.standardError, failure("write output file", "-"));
    EXPECT_EQ(readFile(at("s.csv")), readFile(at("whole.csv")));
}

}  // namespace
}  // namespace plor
