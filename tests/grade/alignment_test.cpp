// The alignment: least edits, then fewest missed and extra characters,
// checked against the plain table of every cell on seeded random pairs and
// on the cases where the preference decides, under every way of splitting
// the search up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/alphabet.hpp"
#include "grade/alignment.hpp"
#include "random_pairs.hpp"
#include "reference_grading.hpp"

namespace plor::grade {
namespace {

using test::alignmentFault;
using test::ErrorRates;
using test::PairMaker;
using test::referenceErrors;

std::vector<Edit> edits(std::string_view kinds) {
    std::vector<Edit> out;
    for (char k : kinds)
        out.push_back(k == '=' ? Edit::Copied : k == 'w' ? Edit::Wrong : k == 'm' ? Edit::Missed : Edit::Extra);
    return out;
}

struct FixedCase {
    const char* name;
    const char* test;
    const char* copy;
    const char* edits;  // = copied, w wrong, m missed, x extra
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedAlignment : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedAlignment, TakesTheseEdits) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(alignCopy(c.test, c.copy), edits(c.edits));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedAlignment,
                         testing::Values(FixedCase{"BothEmpty", "", "", ""},
                                         FixedCase{"EmptyCopyMissesAll", "AB5", "", "mmm"},
                                         FixedCase{"EmptyTestMakesAllExtra", "", "AB5", "xxx"},
                                         FixedCase{"EqualCopy", "CQ5", "CQ5", "==="},
                                         FixedCase{"SwapIsTwoWrongNotMissedAndExtra", "AB", "BA", "ww"},
                                         FixedCase{"NothingInCommonIsAllWrong", "ABC", "XYZ", "www"},
                                         // Least edits come first: two indels beat seven wrong.
                                         FixedCase{"ShiftedCopyIsMissedAndExtra", "ABCDEFG", "BCDEFGH", "m======x"},
                                         FixedCase{"ExtraAtStartAndEnd", "ABC", "XABCY", "x===x"},
                                         FixedCase{"ExtraInTheMiddle", "HOWCOPY", "HOWECOPY", "===x===="},
                                         FixedCase{"MissedInTheMiddle", "HOMEBREW", "HOMEBRW", "======m="},
                                         // Extra characters go after the wrong ones next to them.
                                         FixedCase{"ExtraAfterWrong", "AB", "XYB", "wx="},
                                         FixedCase{"ExtraAfterTheLastWrong", "AB", "XYZ", "wwx"},
                                         FixedCase{"LongerCopyOfOtherCharacters", "A", "XYZ", "wxx"},
                                         // The tie rule: missed characters as early as they can stand, extra
                                         // ones as late.
                                         FixedCase{"MissedTwinIsTheFirst", "AA", "A", "m="},
                                         FixedCase{"MissedOfARunIsItsFirst", "XAAAY", "XAAY", "=m==="},
                                         FixedCase{"ExtraTwinIsTheLast", "AB", "AAB", "=x="},
                                         FixedCase{"ExtraOfARunIsItsLast", "A", "AA", "=x"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The ways of splitting the search up. Each must give the preferred split
// of the errors.
struct Splitting {
    const char* name;
    AlignmentLimits limits;
};

void PrintTo(const Splitting& s, std::ostream* os) { *os << s.name; }

class RandomPairs : public testing::TestWithParam<Splitting> {
protected:
    void check(const std::string& test, const std::string& copy) {
        const std::vector<Edit> found = alignCopy(test, copy, GetParam().limits);
        ASSERT_EQ(alignmentFault(test, copy, found), "") << test << " / " << copy;
        const ErrorCounts counts = countErrors(found);
        const test::ReferenceErrors expected = referenceErrors(test, copy);
        ASSERT_EQ(counts.total(), expected.total()) << test << " / " << copy;
        ASSERT_EQ(counts.wrong, expected.wrong) << test << " / " << copy;
        ASSERT_EQ(counts.missed, expected.missed) << test << " / " << copy;
        ASSERT_EQ(counts.extra, expected.extra) << test << " / " << copy;
        // The same marks, not only the same counts: the tie rule holds
        // however the search is split.
        ASSERT_EQ(found, test::referenceEdits(test, copy)) << test << " / " << copy;
        checkFreeEnds(test, copy);
    }

    // The copy's ends free: the part of the least distance that ends last
    // and then starts first, and the listing's alignment of it.
    void checkFreeEnds(const std::string& test, const std::string& copy) {
        const FreeEndsAlignment found = alignCopyFreeEnds(test, copy, GetParam().limits);
        const test::ReferencePart part = test::referencePart(test, copy);
        ASSERT_EQ(found.first, part.first) << test << " / " << copy;
        ASSERT_EQ(found.end, part.end) << test << " / " << copy;
        const std::string piece = copy.substr(part.first, part.end - part.first);
        ASSERT_EQ(countErrors(found.edits).total(), part.distance) << test << " / " << copy;
        ASSERT_EQ(found.edits, test::referenceEdits(test, piece)) << test << " / " << copy;
    }
};

// What candidates write around a copy: a name line before it, a sign-off
// after it, both, and a copy that misses the test's start as well.
TEST_P(RandomPairs, CopiesWithTextAroundThemMatchTheReference) {
    PairMaker maker(2026);
    for (int round = 0; round < 60; ++round) {
        const std::string_view alphabet = round % 2 ? test::FewCharacters : test::SomeCharacters;
        const std::string test = maker.text(20 + maker.size(200), alphabet);
        const std::string copy = maker.copyOf(test, {0.05, 0.05, 0.05, 0.0}, alphabet);
        const std::string name = maker.text(maker.size(30), RequiredSet);
        const std::string signOff = maker.text(maker.size(12), RequiredSet);
        checkFreeEnds(test, name + copy);
        checkFreeEnds(test, copy + signOff);
        checkFreeEnds(test, name + copy + signOff);
        checkFreeEnds(test, name + copy.substr(copy.size() / 3) + signOff);
    }
}

TEST_P(RandomPairs, MatchTheReference) {
    PairMaker maker(1989);
    const ErrorRates mixes[] = {{0.05, 0.05, 0.05, 0.02}, {0.2, 0.1, 0.1, 0.05}, {0.0, 0.3, 0.0, 0.0},
                                {0.0, 0.0, 0.3, 0.0},     {0.5, 0.0, 0.0, 0.3},  {0.3, 0.3, 0.3, 0.1}};
    const std::string_view alphabets[] = {test::FewCharacters, test::SomeCharacters, RequiredSet};
    for (int round = 0; round < 400; ++round) {
        const std::string_view alphabet = alphabets[round % 3];
        const std::string test = maker.text(maker.size(300), alphabet);
        check(test, maker.copyOf(test, mixes[round % 6], alphabet));
    }
}

TEST_P(RandomPairs, UnrelatedTextsMatchTheReference) {
    PairMaker maker(73);
    for (int round = 0; round < 60; ++round) {
        const std::string_view alphabet = round % 2 ? test::FewCharacters : test::SomeCharacters;
        check(maker.text(maker.size(200), alphabet), maker.text(maker.size(200), alphabet));
    }
}

// Tests whose length is about a multiple of the 64 rows of a word, where
// the carries between words of the bit-parallel rows matter.
TEST_P(RandomPairs, TestsAtTheEdgesOfAWord) {
    PairMaker maker(5);
    for (int size : {1, 2, 63, 64, 65, 127, 128, 129, 191, 192, 193}) {
        const auto rows = static_cast<std::size_t>(size);
        const std::string test = maker.text(rows, test::SomeCharacters);
        check(test, maker.copyOf(test, {0.1, 0.1, 0.1, 0.02}, test::SomeCharacters));
        check(test, maker.text(rows, test::SomeCharacters));
        check(test, maker.text(rows / 2 + 1, test::SomeCharacters));
    }
}

// Every error rate a copy may have, up to one character in two: from the
// copies whose paths of least cost are few to those where nearly every
// column has several, and the tie rule decides.
TEST_P(RandomPairs, EveryErrorRateUpToHalf) {
    PairMaker maker(1234);
    const std::string_view alphabets[] = {test::FewCharacters, test::SomeCharacters, RequiredSet};
    for (double rate : {0.0, 0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5}) {
        for (int round = 0; round < 30; ++round) {
            const std::string_view alphabet = alphabets[round % 3];
            const std::string test = maker.text(50 + maker.size(250), alphabet);
            const double each = rate / 3;
            check(test, maker.copyOf(test, {each, each, each, rate / 10}, alphabet));
        }
    }
}

// A few pairs long enough for the halving to go many levels deep, at a low
// error rate and a high one.
TEST_P(RandomPairs, LongerPairsMatchTheReference) {
    PairMaker maker(20);
    for (double rate : {0.02, 0.1, 0.3}) {
        const std::string test = maker.text(1500 + maker.size(500), test::SomeCharacters);
        check(test, maker.copyOf(test, {rate, rate, rate, rate / 2}, test::SomeCharacters));
    }
}

// Long pairs whose bands are wide enough for their tops to be trimmed by the
// distances in them, in the searches for the part's end and start and in
// the crossing search: a name and a sign-off around a copy with many
// errors, the same copy's tail alone, and an unrelated copy with a name.
TEST_P(RandomPairs, WideBandsTrimmedByTheirDistances) {
    PairMaker maker(256);
    for (double rate : {0.1, 0.3}) {
        const std::string test = maker.text(2000 + maker.size(400), test::SomeCharacters);
        const std::string copy = maker.copyOf(test, {rate, rate, rate, rate / 4}, test::SomeCharacters);
        const std::string name = maker.text(150 + maker.size(100), RequiredSet);
        const std::string signOff = maker.text(50 + maker.size(50), RequiredSet);
        check(test, name + copy + signOff);
        check(test, copy.substr(copy.size() / 2) + signOff);
        check(test, name + maker.text(test.size(), test::SomeCharacters));
    }
}

// A copy that matches the test but for its head or its tail, or only there:
// what the common head and tail leave to search.
TEST_P(RandomPairs, CommonHeadsAndTails) {
    PairMaker maker(42);
    for (int round = 0; round < 40; ++round) {
        const std::string_view alphabet = round % 2 ? test::FewCharacters : test::SomeCharacters;
        const std::string head = maker.text(maker.size(80), alphabet);
        const std::string tail = maker.text(maker.size(80), alphabet);
        const std::string middle = maker.text(maker.size(40), alphabet);
        const std::string other = maker.text(maker.size(40), alphabet);
        check(head + middle + tail, head + other + tail);
        check(head + middle, head);
        check(tail, middle + tail);
    }
}

// A long test against a copy of a few characters, and the other way round:
// bands as long as the test, with few cells in each row.
TEST_P(RandomPairs, LopsidedPairsMatchTheReference) {
    PairMaker maker(7);
    for (std::size_t shortSize : {std::size_t{1}, std::size_t{3}, std::size_t{10}}) {
        const std::string longText = maker.text(2000, test::SomeCharacters);
        const std::string shortText = maker.text(shortSize, test::SomeCharacters);
        check(longText, shortText);
        check(shortText, longText);
    }
}

INSTANTIATE_TEST_SUITE_P(Splittings, RandomPairs,
                         testing::Values(Splitting{"AsShipped", AlignmentLimits{}},
                                         // Bit-parallel crossings down to single rows, cell by cell only
                                         // where a part has one column.
                                         Splitting{"CrossingsDownToSingleRows", AlignmentLimits{1, 0, 48, 64}},
                                         // No crossings: cell by cell, halved down to small tables.
                                         Splitting{"CellByCellToSmallTables",
                                                   AlignmentLimits{40, std::int64_t{1} << 40, 48, 64}},
                                         // Only the middle column is tried, so many parts have no crossing
                                         // and go cell by cell; the first band is one diagonal each side.
                                         Splitting{"MiddleColumnOnly", AlignmentLimits{1, 0, 0, 1}},
                                         Splitting{"NarrowWindowSmallTables", AlignmentLimits{30, 0, 2, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A part of the table large enough to be split by rows, cell by cell: a
// run of one character where every column has many cells of least cost.
// The marks are where the small pairs put them.
TEST(AlignmentTies, ALargePartKeepsTheRule) {
    const std::string test(7000, 'A');
    const std::string fewer(6990, 'A');
    std::vector<Edit> missedFirst(10, Edit::Missed);
    missedFirst.insert(missedFirst.end(), 6990, Edit::Copied);
    EXPECT_EQ(alignCopy(test, fewer), missedFirst);
    std::vector<Edit> extraLast(7000, Edit::Copied);
    extraLast.insert(extraLast.end(), 10, Edit::Extra);
    EXPECT_EQ(alignCopy(test, std::string(7010, 'A')), extraLast);
}

TEST(AlignmentCounts, CountEachKindOfError) {
    const ErrorCounts counts = countErrors(edits("=wwmx=xxm"));
    EXPECT_EQ(counts.wrong, 2);
    EXPECT_EQ(counts.missed, 2);
    EXPECT_EQ(counts.extra, 3);
    EXPECT_EQ(counts.total(), 7);
}

}  // namespace
}  // namespace plor::grade
