// The summary: the verdict and its lists, the length, and the durations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exam/summary.hpp"
#include "text/decimal.hpp"
#include "support/report_capture.hpp"

namespace plor::exam {
namespace {

using test::summaryText;

// Adds no padding of its own: each argument arrives already right-aligned in the report's field of
// eight, as "    2.60" or " 4000.00", so a change in the width shows up as a mismatch.
std::string durations(const char* at5, const char* at13, const char* at20) {
    return std::string("This test lasts ") + at5 + " minutes at  5 wpm.\n" + "This test lasts " + at13 +
           " minutes at 13 wpm.\n" + "This test lasts " + at20 + " minutes at 20 wpm.\n";
}

struct SummaryCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string present;  // the characters the tallies hold, once each
    // Set independently of `present`, since the tallies note which characters occur and not how
    // long the text is. The eight characters of "$?.90ZA," would take 13 slots, yet that case says
    // 33.
    SlotCount slots;
    // Starts with two newlines because the listing leaves its last row open: the first ends that
    // row, the second leaves a blank line.
    std::string summary;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SummaryCase; failures then show the case's name instead of a dump of its bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class Summary : public testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, IsWrittenWhole) {
    const SummaryCase& c = GetParam();
    TallyTable tallies;
    for (char ch : c.present) tallies.add(static_cast<unsigned char>(ch));
    EXPECT_EQ(summaryText(tallies, c.slots), c.summary);
}

// Holds 43 characters in report order: 26 letters, 10 digits and seven marks ending in '$'.
// Cutting it to 42 therefore leaves exactly '$' missing.
const std::string AllRequired(RequiredSet);

// The durations are the slots divided by 25, 65 and 100, which is five slots to a word at 5, 13
// and 20 words a minute. So 55 slots give 2.20, 0.846 rounded to 0.85, and 0.55. An empty list
// still gets its line, and each listed character is followed by a space, the last one too.
INSTANTIATE_TEST_SUITE_P(Texts, Summary,
                         testing::Values(SummaryCase{"EmptyTextListsNothingPresentAndEverythingAbsent", "", 0,
                                                     "\n\nThe following characters are in this test:\n"
                                                     "\n"
                                                     "The following characters are not in this test:\n"
                                                     "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
                                                     "0 1 2 3 4 5 6 7 8 9 . , / ? - @ $ \n"
                                                     "\n"
                                                     "This test contains     0 characters\n"
                                                     "\n" +
                                                         durations("    0.00", "    0.00", "    0.00")},
                                         SummaryCase{"CompleteTextGetsTheVerdictAndNoLists", AllRequired, 65,
                                                     "\n\nAll required characters are contained in this test.\n"
                                                     "\n"
                                                     "This test contains    65 characters\n"
                                                     "\n" +
                                                         durations("    2.60", "    1.00", "    0.65")},
                                         SummaryCase{"OneMissingCharacterGetsBothLists", AllRequired.substr(0, 42), 55,
                                                     "\n\nThe following characters are in this test:\n"
                                                     "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
                                                     "0 1 2 3 4 5 6 7 8 9 . , / ? - @ \n"
                                                     "The following characters are not in this test:\n$ \n"
                                                     "\n"
                                                     "This test contains    55 characters\n"
                                                     "\n" +
                                                         durations("    2.20", "    0.85", "    0.55")},
                                         SummaryCase{
                                             "ListsFollowTheExamOrder", "$?.90ZA,", 33,
                                             "\n\nThe following characters are in this test:\n"
                                             "A Z 0 9 . , ? $ \n"
                                             "The following characters are not in this test:\n"
                                             "B C D E F G H I J K L M N O P Q R S T U V W X Y 1 2 3 4 5 6 7 8 / - @ \n"
                                             "\n"
                                             "This test contains    33 characters\n"
                                             "\n" +
                                                 durations("    1.32", "    0.51", "    0.33")},
                                         SummaryCase{"LengthAndDurationsWidenForLongTexts", AllRequired, 100000,
                                                     "\n\nAll required characters are contained in this test.\n"
                                                     "\n"
                                                     "This test contains 100000 characters\n"
                                                     "\n" +
                                                         durations(" 4000.00", " 1538.46", " 1000.00")}),
                         [](const auto& param) { return std::string(param.param.name); });

// A double can serve as the reference here because no quotient falls halfway between two
// hundredths: 25 and 100 divide into whole hundredths, and 65 leaves thirteenths of one. The way
// printf breaks ties thus never matters.
TEST(Minutes, MatchTwoDecimalRoundingOfTheQuotient) {
    for (int perMinute : {25, 65, 100}) {
        for (SlotCount slots = 0; slots <= 300000; ++slots) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(slots) / perMinute);
            // ASSERT stops at the first mismatch, where EXPECT could report hundreds of thousands.
            ASSERT_EQ(formatHundredths(static_cast<std::uint64_t>(slots), static_cast<std::uint64_t>(perMinute)).view(),
                      expected)
                << slots << " slots at " << perMinute << " a minute";
        }
    }
}

// The expected values are written out because a double keeps only about 16 digits, too few for
// these quotients.
TEST(Minutes, StayExactForTheLargestSlotCount) {
    // Multiplying this by 100 before dividing would wrap around in 64 bits, so these cases catch a
    // formatter that scales first.
    const SlotCount most = INT64_MAX;  // 9223372036854775807
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(most), 25).view(), "368934881474191032.28");
    // The remainder is 7, and 7/65 is 0.1077, which rounds to .11.
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(most), 65).view(), "141898031336227320.11");
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(most), 100).view(), "92233720368547758.07");
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(33), 25).view(), "1.32");
    // 33/65 is 0.5077 and rounds up, while 64/65 below is 0.9846 and rounds down, so both
    // directions are covered.
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(33), 65).view(), "0.51");
    EXPECT_EQ(formatHundredths(static_cast<std::uint64_t>(64), 65).view(), "0.98");
}

}  // namespace
}  // namespace plor::exam
