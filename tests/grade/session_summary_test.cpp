// A session's heading and summary: the fixed-width lines, and the CSV read
// back by a plain RFC 4180 reader, names with commas, quotes, line ends and
// formulas in them included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grade/session_summary.hpp"
#include "support/captured_text.hpp"

namespace plor::grade {
namespace {

SessionCopy graded(std::string name, SlotCount solid, SlotCount from, std::int64_t wrong, std::int64_t missed,
                   std::int64_t extra, std::string verdict) {
    SessionCopy copy;
    copy.name = std::move(name);
    SessionCopy::Figures figures;
    figures.solidCopy.slots = solid;
    figures.solidCopy.firstSlot = from;
    figures.errors = {wrong, missed, extra};
    figures.verdict = std::move(verdict);
    copy.figures = figures;
    return copy;
}

// Four copies of a session: passed, not passed, no verdict without the
// exam's speed, and one that was not read.
const std::vector<SessionCopy> Session = {
    graded("tests/data/practice-copy.txt", 55, 13, 1, 1, 1, "passed"),
    graded("blank.txt", 0, 0, 0, 117, 0, "not passed"),
    graded("nospeed.txt", 20, 0, 0, 0, 0, ""),
    SessionCopy{"missing.txt", std::nullopt},
};

// The test the session is graded against, under `rules`.
SessionTest testUnder(std::vector<PassRule> rules, int speed) {
    SessionTest test;
    test.name = "examples/practice.txt";
    test.rules.speed = speed;
    test.rules.pass = std::move(rules);
    test.characters = 111;
    test.slots = 128;
    return test;
}

const SessionTest PracticeTest = testUnder({PassRule{}}, 5);

template <class Writer>
std::string written(Writer&& write) {
    test::CapturedText out;
    {
        OutputStream stream(out.file());
        write(stream);
        EXPECT_TRUE(stream.flush());
    }
    return out.text();
}

TEST(SessionText, HeadingNamesTheCopyAndItsPlace) {
    EXPECT_EQ(written([](OutputStream& out) { writeCopyHeading("copy 2.txt", 2, 13, out); }),
              "Copy     2 of    13: copy 2.txt\n\n");
}

// A name that would move a terminal's cursor is shown escaped in the report,
// which may go to the console, and kept as typed in the CSV.
TEST(SessionText, NamesAreShownEscapedInTheReport) {
    const std::vector<SessionCopy> copies = {graded("a\x1b[2Jb", 1, 0, 0, 0, 0, "not passed")};
    EXPECT_EQ(written([](OutputStream& out) { writeCopyHeading("a\x1b[2Jb", 1, 1, out); }),
              "Copy     1 of     1: a\\x1B[2Jb\n\n");
    const std::string summary = written([&](OutputStream& out) { writeSessionSummary(copies, out); });
    EXPECT_NE(summary.find("  a\\x1B[2Jb\n"), std::string::npos) << summary;
    const std::string csv = written([&](OutputStream& out) { writeSummaryCsv(PracticeTest, copies, out); });
    EXPECT_NE(csv.find("\"a\x1b[2Jb\""), std::string::npos) << csv;
}

TEST(SessionText, SummaryHasALineACopyInFixedColumns) {
    EXPECT_EQ(written([](OutputStream& out) { writeSessionSummary(Session, out); }),
              "\n"
              "Summary of     4 copies:\n"
              "\n"
              "   solid    from  errors   wrong  missed   extra  verdict           copy\n"
              "      55      13       3       1       1       1  passed            "
              "tests/data/practice-copy.txt\n"
              "       0       0     117       0     117       0  not passed        blank.txt\n"
              "      20       0       0       0       0       0                    nospeed.txt\n"
              "                                                  not graded        missing.txt\n");
}

// With a quiz, a column of the answers right; empty for a copy without them.
TEST(SessionText, SummaryWithAQuizHasItsAnswers) {
    std::vector<SessionCopy> copies = {graded("a.txt", 65, 0, 0, 0, 0, "passed"),
                                       graded("b.txt", 10, 0, 9, 0, 0, "not passed"),
                                       SessionCopy{"c.txt", std::nullopt}};
    copies[0].figures->answersRight = 7;
    EXPECT_EQ(written([&](OutputStream& out) { writeSessionSummary(copies, out); }),
              "\n"
              "Summary of     3 copies:\n"
              "\n"
              "   solid    from  errors   wrong  missed   extra answers  verdict           copy\n"
              "      65       0       0       0       0       0       7  passed            a.txt\n"
              "      10       0       9       9       0       0          not passed        b.txt\n"
              "                                                          not graded        c.txt\n");
}

// A keyed copy (a sending test) adds its uncorrected errors and the speeds
// it was sent at, overall and of its characters; empty for a written copy.
TEST(SessionText, SummaryWithAKeyedCopyHasItsSpeeds) {
    std::vector<SessionCopy> copies = {graded("keyed.wav", 65, 0, 2, 1, 0, "passed"),
                                       graded("b.txt", 10, 0, 9, 0, 0, "not passed"),
                                       SessionCopy{"c.txt", std::nullopt}};
    copies[0].figures->sent = SessionCopy::Figures::Sent{1, 12.96, 104.04};
    EXPECT_EQ(written([&](OutputStream& out) { writeSessionSummary(copies, out); }),
              "\n"
              "Summary of     3 copies:\n"
              "\n"
              "   solid    from  errors   wrong  missed   extra  uncorr     wpm chr wpm  verdict           copy\n"
              "      65       0       3       2       1       0       1    13.0   104.0  passed            keyed.wav\n"
              "      10       0       9       9       0       0                          not passed        b.txt\n"
              "                                                                          not graded        c.txt\n");
}

// The largest figures a grading can have keep their columns apart.
TEST(SessionText, LargestFiguresKeepTheirColumns) {
    const std::vector<SessionCopy> copies = {graded("big", 2097152, 2097151, 1048576, 1048576, 1048576, "not passed")};
    const std::string text = written([&](OutputStream& out) { writeSessionSummary(copies, out); });
    EXPECT_NE(text.find("\n 2097152 2097151 3145728 1048576 1048576 1048576  not passed        big\n"),
              std::string::npos)
        << text;
}

// A plain reader of RFC 4180: fields split by commas, records by CR LF,
// quoted fields with doubled quotes, and nothing else accepted.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '"') {
            for (++at; !(text[at] == '"' && (at + 1 == text.size() || text[at + 1] != '"')); ++at) {
                if (text[at] == '"') ++at;
                field += text[at];
            }
            ++at;
        } else {
            while (at < text.size() && text[at] != ',' && text[at] != '\r') {
                EXPECT_NE(text[at], '\n') << "a bare line feed";
                EXPECT_NE(text[at], '"') << "a quote in an unquoted field";
                field += text[at++];
            }
        }
        record.push_back(field);
        field.clear();
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        EXPECT_EQ(text.substr(at, 2), "\r\n") << "a record not ended by CR LF";
        at += 2;
        records.push_back(record);
        record.clear();
    }
    return records;
}

TEST(SessionCsv, ReadsBackAsTheSummary) {
    std::vector<SessionCopy> copies = Session;
    copies[1].figures->answersRight = 6;
    // A keyed copy: its uncorrected errors and the speeds it was sent at.
    copies[2].figures->sent = SessionCopy::Figures::Sent{2, 12.96, 18.04};
    const auto records = readCsv(written([&](OutputStream& out) { writeSummaryCsv(PracticeTest, copies, out); }));
    const std::vector<std::vector<std::string>> expected = {
        {"test", "speed", "rule", "test characters", "test slots", "copy", "solid copy", "from slot", "errors", "wrong",
         "missed", "extra", "answers right", "verdict", "uncorrected errors", "speed sent", "character speed sent"},
        {"examples/practice.txt", "5", "solid", "111", "128", "tests/data/practice-copy.txt", "55", "13", "3", "1", "1",
         "1", "", "passed", "", "", ""},
        {"examples/practice.txt", "5", "solid", "111", "128", "blank.txt", "0", "0", "117", "0", "117", "0", "6",
         "not passed", "", "", ""},
        {"examples/practice.txt", "5", "solid", "111", "128", "nospeed.txt", "20", "0", "0", "0", "0", "0", "", "", "2",
         "13.0", "18.0"},
        {"examples/practice.txt", "5", "solid", "111", "128", "missing.txt", "", "", "", "", "", "", "", "not graded",
         "", "", ""},
    };
    EXPECT_EQ(records, expected);
}

// The file a board keeps says what was applied: the same copies under
// another rule or speed never give the same bytes.
TEST(SessionCsv, SaysTheRuleAndTheSpeed) {
    auto csvUnder = [](const SessionTest& test) {
        return written([&](OutputStream& out) { writeSummaryCsv(test, Session, out); });
    };
    const std::string solid = csvUnder(PracticeTest);
    const std::string errors = csvUnder(testUnder({PassRule{PassRule::Kind::MaxErrors, 4}}, 5));
    const std::string us = csvUnder(testUnder({PassRule{}, PassRule{PassRule::Kind::MinAnswers, 7}}, 5));
    const std::string noSpeed = csvUnder(testUnder({PassRule{}}, 0));
    EXPECT_NE(solid, errors);
    EXPECT_NE(solid, us);
    EXPECT_NE(solid, noSpeed);
    EXPECT_EQ(readCsv(errors)[1][2], "errors:4");
    EXPECT_EQ(readCsv(us)[1][2], "solid,quiz:7");
    EXPECT_EQ(readCsv(noSpeed)[1][1], "");
}

TEST(SessionCsv, NamesAreQuotedAndFormulasKeptText) {
    const struct {
        const char* name;
        const char* read;  // the field as a spreadsheet reads it
    } rows[] = {
        {"a,b.txt", "a,b.txt"},
        {"say \"hi\".txt", "say \"hi\".txt"},
        {"two\r\nlines", "two\r\nlines"},
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+1.txt", "'+1.txt"},
        {"-", "'-"},
        {"@sum", "'@sum"},
        {"\tcopy", "'\tcopy"},
        {"plain=+-@.txt", "plain=+-@.txt"},
    };
    for (const auto& row : rows) {
        const std::vector<SessionCopy> copies = {graded(row.name, 1, 2, 3, 4, 5, "not passed")};
        const auto records = readCsv(written([&](OutputStream& out) { writeSummaryCsv(PracticeTest, copies, out); }));
        ASSERT_EQ(records.size(), 2U) << row.name;
        EXPECT_EQ(records[1][5], row.read);
        EXPECT_EQ(records[1].size(), 17U) << row.name;
    }
}

}  // namespace
}  // namespace plor::grade
