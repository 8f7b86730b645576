// The summary: the verdict and its lists, the length, and the durations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "exam/summary.hpp"
#include "support/report_capture.hpp"

namespace plor {
namespace {

using test::summaryText;

std::string durations(const char* at5, const char* at13, const char* at20) {
    return std::string("This test lasts ") + at5 + " minutes at  5 wpm.\n" +
           "This test lasts " + at13 + " minutes at 13 wpm.\n" + "This test lasts " + at20 +
           " minutes at 20 wpm.\n";
}

TEST(Summary, EmptyTextListsNothingPresentAndEverythingAbsent) {
    TallyTable none;
    EXPECT_EQ(summaryText(none, 0),
              "\n\nThe following characters are in this test:\n"
              "\n"
              "The following characters are not in this test:\n"
              "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
              "0 1 2 3 4 5 6 7 8 9 . , / ? - @ $ \n"
              "\n"
              "This test contains     0 characters\n"
              "\n" +
                  durations("    0.00", "    0.00", "    0.00"));
}

TEST(Summary, CompleteTextGetsTheVerdictAndNoLists) {
    TallyTable all;
    for (char c : RequiredSet) all.add(static_cast<unsigned char>(c));
    EXPECT_EQ(summaryText(all, 65),
              "\n\nAll required characters are contained in this test.\n"
              "\n"
              "This test contains    65 characters\n"
              "\n" +
                  durations("    2.60", "    1.00", "    0.65"));
}

TEST(Summary, OneMissingCharacterGetsBothLists) {
    TallyTable tallies;
    for (char c : RequiredSet)
        if (c != '$') tallies.add(static_cast<unsigned char>(c));
    std::string text = summaryText(tallies, 55);
    EXPECT_NE(text.find("The following characters are in this test:\n"
                        "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
                        "0 1 2 3 4 5 6 7 8 9 . , / ? - @ \n"
                        "The following characters are not in this test:\n$ \n\n"),
              std::string::npos)
        << text;
}

TEST(Summary, ListsFollowTheExamOrder) {
    TallyTable tallies;
    for (unsigned char c : {'$', '?', '.', '9', '0', 'Z', 'A', ','}) tallies.add(c);
    std::string text = summaryText(tallies, 10);
    EXPECT_NE(text.find("in this test:\nA Z 0 9 . , ? $ \n"), std::string::npos) << text;
    EXPECT_NE(text.find("not in this test:\nB C D E F G H I J K L M N O P Q R S T U V W X Y "
                        "1 2 3 4 5 6 7 8 / - @ \n"),
              std::string::npos)
        << text;
}

TEST(Summary, LengthAndDurationsWidenForLongTexts) {
    TallyTable none;
    std::string text = summaryText(none, 100000);
    EXPECT_NE(text.find("This test contains 100000 characters\n\n" +
                        durations(" 4000.00", " 1538.46", " 1000.00")),
              std::string::npos)
        << text;
}

TEST(Minutes, MatchTwoDecimalRoundingOfTheQuotient) {
    for (int perMinute : {25, 65, 100}) {
        for (SlotCount slots = 0; slots <= 300000; ++slots) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.2f",
                          static_cast<double>(slots) / perMinute);
            ASSERT_EQ(formatMinutes(slots, perMinute).view(), expected)
                << slots << " slots at " << perMinute << " a minute";
        }
    }
}

TEST(Minutes, StayExactForTheLargestSlotCount) {
    const SlotCount most = INT64_MAX;  // 9223372036854775807
    EXPECT_EQ(formatMinutes(most, 25).view(), "368934881474191032.28");
    EXPECT_EQ(formatMinutes(most, 65).view(), "141898031336227320.11");
    EXPECT_EQ(formatMinutes(most, 100).view(), "92233720368547758.07");
    EXPECT_EQ(formatMinutes(33, 25).view(), "1.32");
    EXPECT_EQ(formatMinutes(33, 65).view(), "0.51");
    EXPECT_EQ(formatMinutes(64, 65).view(), "0.98");
}

}  // namespace
}  // namespace plor
