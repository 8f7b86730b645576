// Solid copy: the longest run by slots, the first of equal ones, checked
// against the plain table on seeded random pairs.
#include <gtest/gtest.h>

#include <string>

#include "text/alphabet.hpp"
#include "grade/solid_copy.hpp"
#include "random_pairs.hpp"
#include "reference_grading.hpp"

namespace plor::grade {
namespace {

// Checks findSolidCopy in two ways. Hand-worked pairs pin down empty input, ties and overlaps,
// each running as a test of its own name. Then 300 generated pairs are compared with
// referenceSolidCopy, and each run found is also measured again from the two texts, so its place
// and length are checked as well as its size. Places and sizes come in two units: slots and
// firstSlot count slots, where a letter takes one and a digit or full stop two, while first and
// length count characters of the test.
struct RunCase {
    const char* name;
    const char* test;
    const char* copy;
    SlotCount slots;
    SlotCount firstSlot;
    std::size_t first;
    std::size_t length;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SolidCopyRuns : public testing::TestWithParam<RunCase> {};

TEST_P(SolidCopyRuns, AreFound) {
    const RunCase& c = GetParam();
    const SolidCopy run = findSolidCopy(c.test, c.copy);
    EXPECT_EQ(run.slots, c.slots);
    EXPECT_EQ(run.firstSlot, c.firstSlot);
    EXPECT_EQ(run.first, c.first);
    EXPECT_EQ(run.length, c.length);
}

// In "ABCDQ1.9" the run "ABCD" is worth 4 slots and "1.9" is worth 6, so the shorter run wins, at
// character 5. The name becomes part of the test's name, so it must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolidCopyRuns,
    testing::Values(RunCase{"EmptyCopy", "ABC", "", 0, 0, 0, 0}, RunCase{"EmptyTest", "", "ABC", 0, 0, 0, 0},
                    RunCase{"NothingInCommon", "ABC", "XYZ", 0, 0, 0, 0},
                    RunCase{"EqualCopyIsAllOfIt", "CQ5.DE", "CQ5.DE", 8, 0, 0, 6},
                    // Four letters lose to three characters of six slots.
                    RunCase{"LongestBySlotsNotCharacters", "ABCDQ1.9", "ABCDW1.9", 6, 5, 5, 3},
                    RunCase{"TiesGoToTheFirstInTheTest", "ABXCD", "CDYAB", 2, 0, 0, 2},
                    RunCase{"TiesGoToTheFirstInTheTestWhateverTheCopy", "XCDYAB", "ABZCD", 2, 1, 1, 2},
                    RunCase{"RunsCanOverlapInTheCopy", "AAAA", "AAA", 3, 0, 0, 3},
                    RunCase{"AfterTwoSlotCharacters", "5.ABC", "XABC", 3, 4, 2, 3}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SolidCopyRandom, MatchesTheReference) {
    test::PairMaker maker(4);
    const std::string_view alphabets[] = {test::FewCharacters, test::SomeCharacters, RequiredSet};
    for (int round = 0; round < 300; ++round) {
        const std::string_view alphabet = alphabets[round % 3];
        const std::string test = maker.text(maker.size(250), alphabet);
        // Every fifth copy is drawn independently of its test. As 3 and 5 share no factor, each
        // alphabet gets 20 such rounds.
        const std::string copy = round % 5 == 0 ? maker.text(maker.size(250), alphabet)
                                                : maker.copyOf(test, {0.05, 0.05, 0.05, 0.02}, alphabet);
        const SolidCopy run = findSolidCopy(test, copy);
        const test::ReferenceRun expected = test::referenceSolidCopy(test, copy);
        ASSERT_EQ(run.slots, expected.slots) << test << " / " << copy;
        ASSERT_EQ(run.firstSlot, expected.firstSlot) << test << " / " << copy;
        // The run is where it says, and the copy holds it.
        SlotCount before = 0;
        for (std::size_t i = 0; i < run.first; ++i) before += test::slotsOf(test[i]);
        EXPECT_EQ(before, run.firstSlot);
        const std::string held = test.substr(run.first, run.length);
        SlotCount slots = 0;
        for (char c : held) slots += test::slotsOf(c);
        EXPECT_EQ(slots, run.slots);
        // An empty run passes here, since an empty string is found in any copy.
        EXPECT_NE(copy.find(held), std::string::npos);
    }
}

}  // namespace
}  // namespace plor::grade
