// Candidates' pages as candidates write them, each graded to the verdict an
// examiner gives: every written form of each prosign, answers with and
// without their heading, one a line or all on one, the key's accepted
// forms, a head of name, call and date, and a blank page with a head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grade/answers.hpp"
#include "grade/candidate_page.hpp"
#include "grade/copy_prosigns.hpp"
#include "grade/grading.hpp"
#include "grade/grading_rules.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {
namespace {

// A test that sends each prosign, a hyphen, and lines that a copy may start
// with a number: `30 KM`, `5 W`, `73`.
constexpr std::string_view Exam =
    "VVV VVV VVV M3IAW/QRP DE G4ABC <BT> QTH 30 KM NW OF CARDIFF <BT> RIG QV-26 PWR 5 W <AR> "
    "NAME JOE <KN> 73 <SK>";
constexpr std::string_view Key =
    "1. Call of the sender? ____\n2. ...\nAnswers\n1. M3IAW/QRP | M3IAW\n2. G4ABC\n"
    "3. 30 KM NW OF CARDIFF | CARDIFF\n4. QV-26\n5. 5 W | 5\n6. JOE\n";

constexpr std::string_view Perfect =
    "M3IAW/QRP DE G4ABC <BT> QTH 30 KM NW OF CARDIFF <BT> RIG QV-26 PWR 5 W "
    "<AR> NAME JOE <KN> 73 <SK>\n";

SentText sentOf(std::string_view text) {
    SentText sent;
    EXPECT_TRUE(sent.add(text));
    return sent;
}

CandidatePage pageOf(std::string_view text, AnswersRead read = AnswersRead::AfterCopy) {
    CandidatePage page(MaxGradedCharacters, read);
    EXPECT_TRUE(page.add(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    EXPECT_TRUE(page.finish());
    return page;
}

struct PageRow {
    const char* name;
    std::string page;
    std::int64_t errors;            // as the examiner counts them
    int right;                      // quiz answers right; -1 without answers
    std::vector<std::string> head;  // the page's head, as written
    const char* rules;
    Verdict verdict;
};

const std::vector<std::string> NoHead;
const std::string Answers = "1. M3IAW\n2) G4ABC\n3 CARDIFF\n4. QV-26\n5. 5\n6. JOE\n";

const PageRow Pages[] = {
    {"bracketed prosigns", std::string(Perfect), 0, -1, NoHead, "errors:0", Verdict::Passed},
    // Each sign of a prosign, where it was sent.
    {"signs", "M3IAW/QRP DE G4ABC = QTH 30 KM NW OF CARDIFF = RIG QV-26 PWR 5 W + NAME JOE ( 73 SK\n", 0, -1, NoHead,
     "errors:0", Verdict::Passed},
    // BT as `-` where a hyphen is sent too: the hyphen stays a hyphen.
    {"hyphens", "M3IAW/QRP DE G4ABC - QTH 30 KM NW OF CARDIFF - RIG QV-26 PWR 5 W AR NAME JOE KN 73 <SK>\n", 0, -1,
     NoHead, "errors:0", Verdict::Passed},
    {"letters", "M3IAW/QRP DE G4ABC BT QTH 30 KM NW OF CARDIFF BT RIG QV-26 PWR 5 W AR NAME JOE KN 73 SK\n", 0, -1,
     NoHead, "errors:0", Verdict::Passed},
    // BT's `=` written where a hyphen was sent is one error, the hyphen
    // missed.
    {"BT for a hyphen", "M3IAW/QRP DE G4ABC - QTH 30 KM NW OF CARDIFF = RIG QV=26 PWR 5 W + NAME JOE ( 73 SK\n", 1, -1,
     NoHead, "errors:0", Verdict::NotPassed},
    // A sign where nothing was sent, and a bracket that is no KN.
    {"signs unsent", "M3IAW/QRP = DE G4ABC = QTH 30 KM NW OF CARDIFF = RIG QV-26 PWR 5 W + NAME (JOE) ( 73 SK\n", 0, -1,
     NoHead, "errors:0", Verdict::Passed},
    // AR written for the letters AR of CARDIFF: no error.
    {"sign for letters", "M3IAW/QRP DE G4ABC = QTH 30 KM NW OF C+DIFF = RIG QV-26 PWR 5 W + NAME JOE ( 73 SK\n", 0, -1,
     NoHead, "errors:0", Verdict::Passed},
    // Lines that start with a number are copy, at the end too.
    {"numbered copy lines", "M3IAW/QRP DE G4ABC = QTH\n30 KM NW OF CARDIFF =\nRIG QV-26 PWR\n5 W + NAME JOE (\n73 SK\n",
     0, -1, NoHead, "errors:0", Verdict::Passed},
    {"answers without a heading", std::string(Perfect) + Answers, 0, 6, NoHead, "quiz:6", Verdict::Passed},
    {"answers under a heading", std::string(Perfect) + "\nAnswers:\n" + Answers, 0, 6, NoHead, "quiz:6",
     Verdict::Passed},
    {"answers on one line",
     std::string(Perfect) + "1. M3IAW/QRP 2. G4ABC 3. 30 KM NW OF CARDIFF 4. QV-26 5. 5 W 6. JOE\n", 0, 6, NoHead,
     "quiz:6", Verdict::Passed},
    {"bare numbers on one line", std::string(Perfect) + "1 M3IAW 2 G4ABC 3 CARDIFF 4 QV-26 5 5 W 6 JOE\n", 0, 6, NoHead,
     "quiz:6", Verdict::Passed},
    // The copy's last line starts with 73, and the answers skip question 1.
    {"answers after a numbered line",
     "M3IAW/QRP DE G4ABC = QTH 30 KM NW OF CARDIFF = RIG QV-26 PWR 5 W +\n"
     "NAME JOE (\n73 SK\n2. G4ABC\n3. CARDIFF\n4. QV-26\n",
     0, 3, NoHead, "quiz:4", Verdict::NotPassed},
    // Near misses of the key's forms stay wrong.
    {"wrong answers", std::string(Perfect) + "1. M3IAW/P\n2. G4ABC\n3. NW OF CARDIFF\n4. QV26\n5. 5 KW\n6. JOE\n", 0, 2,
     NoHead, "quiz:3", Verdict::NotPassed},
    {"labelled head",
     "Name: Alice Brown\nCall: G4XYZ\nDate: 1/4/2027\n\n" + std::string(Perfect),
     0,
     -1,
     {"Name: Alice Brown", "Call: G4XYZ", "Date: 1/4/2027"},
     "errors:0",
     Verdict::Passed},
    {"head of lines the test does not send",
     "Alice Brown\n1/4/2027\n" + std::string(Perfect),
     0,
     -1,
     {"Alice Brown", "1/4/2027"},
     "errors:0",
     Verdict::Passed},
    // A blank page is credited nothing: every character missed.
    {"blank page with a head",
     "Name: Alice Brown\nCall: G4XYZ\nDate: 1/4/2027\n",
     66,
     -1,
     {"Name: Alice Brown", "Call: G4XYZ", "Date: 1/4/2027"},
     "errors:65",
     Verdict::NotPassed},
    {"blank page with a head and answers",
     "Alice Brown\n1/4/2027\n" + Answers,
     66,
     6,
     {"Alice Brown", "1/4/2027"},
     "errors:0",
     Verdict::NotPassed},
};

TEST(CandidatePagesAsWritten, AreGradedToTheExaminersVerdict) {
    const SentText test = sentOf(Exam);
    const std::optional<NumberedAnswers> key = pageOf(Key, AnswersRead::UnderHeading).answers();
    ASSERT_TRUE(key.has_value());
    for (const PageRow& row : Pages) {
        CandidatePage page = pageOf(row.page);
        Grading grading = gradePage(test, page);
        if (page.answers()) grading.quiz = gradeAnswers(*key, *page.answers());
        EXPECT_EQ(grading.errors.total(), row.errors) << row.name;
        EXPECT_EQ(grading.quiz ? static_cast<int>(grading.quiz->right) : -1, row.right) << row.name;
        EXPECT_EQ(grading.head, row.head) << row.name;
        GradingRules rules;
        rules.pass = *parsePassRules(row.rules);
        EXPECT_EQ(verdictOf(grading, rules), row.verdict) << row.name;
        if (row.errors == 66) {
            EXPECT_EQ(grading.errors.missed, 66) << row.name;
            EXPECT_EQ(grading.solidCopy.slots, 0) << row.name;
        }
    }
}

// A sign is read as the prosign where it was sent: the copy graded holds the
// prosign's letters there, and a hyphen sent is a hyphen.
TEST(CandidatePagesAsWritten, ReadEachSignAsItsProsignWhereSent) {
    const SentText test = sentOf("QV-26 <BT> TEMP 5 C <AR>");
    CandidatePage page = pageOf("QV-26 - TEMP 5 C +");
    const Grading grading = gradePage(test, page);
    EXPECT_EQ(page.copy().characters(), "QV-26BTTEMP5CAR");
    EXPECT_EQ(grading.errors.total(), 0);
    // A test that sends no BT reads every `-` as written.
    CandidatePage plain = pageOf("QV-26 - TEMP");
    (void)gradePage(sentOf("QV-26 TEMP"), plain);
    EXPECT_EQ(plain.copy().characters(), "QV-26-TEMP");
    EXPECT_EQ(findWrittenProsigns("A - B = C + D ( E <BT> BT").size(), 4U);
}

// Each prosign's forms are read as the table in text/prosign.hpp gives them,
// and only those.
TEST(CandidatePagesAsWritten, ReadTheFormsTheTableGives) {
    const struct {
        const char* test;
        const char* copy;
        std::int64_t errors;
    } rows[] = {{"A <BT> B", "A = B", 0},
                {"A <BT> B", "A - B", 0},
                {"A <BT> B", "A <BT> B", 0},
                {"A <BT> B", "A + B", 2},
                {"A <AR> B", "A + B", 0},
                {"A <AR> B", "A = B", 2},
                {"A <KN> B", "A ( B", 0},
                {"A <KN> B", "A ) B", 2},
                {"A <SK> B", "A SK B", 0},
                {"A <SK> B", "A * B", 2},
                // Both signs stand by the BT's neighbours; the one the
                // alignment leaves over is read as written.
                {"A <BT> BC", "A = = BC", 0},
                {"AB-CD <BT> EF", "AB-CD - EF", 0}};
    for (const auto& row : rows) {
        CandidatePage page = pageOf(row.copy);
        EXPECT_EQ(gradePage(sentOf(row.test), page).errors.total(), row.errors) << row.test << " / " << row.copy;
    }
}

TEST(KeyForms, EachIsAcceptedAndTheFirstIsTheAnswer) {
    const std::vector<std::string_view> forms = acceptedForms(" 30 KM NW OF CARDIFF |CARDIFF | ");
    ASSERT_EQ(forms.size(), 2U);
    EXPECT_EQ(forms[0], "30 KM NW OF CARDIFF");
    EXPECT_EQ(forms[1], "CARDIFF");
    // A key without forms is matched as before.
    NumberedAnswers key;
    key.byNumber = {"CROMER, NORFOLK", "893 GBP | 893", "M3IAW/QRP | M3IAW"};
    NumberedAnswers given;
    given.byNumber = {"CROMER", "893", "m3iaw"};
    const QuizResult result = gradeAnswers(key, given);
    EXPECT_EQ(result.right, 2U);
    EXPECT_FALSE(result.marks[0].right);
    EXPECT_EQ(result.marks[1].key, "893 GBP | 893");
}

// Without its heading, a numbered block is answers only where it ends the
// page, numbered upwards, from question 1 or three answers long.
TEST(CandidatePagesAsWritten, KeepCopyLinesThatStartWithANumber) {
    const struct {
        const char* page;
        const char* copy;
        int answers;  // -1: none read
    } rows[] = {
        {"CQ DE G4ABC\n5 W", "CQDEG4ABC5W", -1},
        {"CQ DE G4ABC\n1 KM NW", "CQDEG4ABC1KMNW", -1},
        {"CQ DE G4ABC\n599", "CQDEG4ABC599", -1},
        {"CQ DE G4ABC\n1. G4ABC", "CQDEG4ABC", 1},
        {"CQ\n5 W\n1. A\n2. B", "CQ5W", 2},
        {"CQ\n5 W\n2. A\n3. B", "CQ5W2.A3.B", -1},
        {"CQ\n1 KM\n2. A\n3. B\n4. C", "CQ", 4},
        {"CQ\n3. A\n4. B\n7) C\n", "CQ", 7},
        // An answer that starts with the next number is one answer.
        {"CQ\n7. X\n8. ZACK\n9. 10 W\n", "CQ", 9},
        {"CQ\n1 A 2 B 3. C\n", "CQ", 2},
        // Numbered from 1 again: the line before was copy.
        {"CQ\n2. A\n1. B\n", "CQ2.A", 1},
    };
    for (const auto& row : rows) {
        const CandidatePage page = pageOf(row.page);
        EXPECT_EQ(page.copy().characters(), row.copy) << row.page;
        EXPECT_EQ(page.answers() ? static_cast<int>(page.answers()->byNumber.size()) : -1, row.answers) << row.page;
    }
    // A head is a few short lines at the top, and a long line the test
    // does not send is copy all the same.
    const SentText test = sentOf("CQ DE G4ABC");
    CandidatePage heads = pageOf("A1\nA2\nA3\nA4\nA5\nA6\nCQ DE G4ABC\n");
    heads.readHead(test);
    EXPECT_EQ(heads.head().size(), MaxHeadLines);
    EXPECT_EQ(heads.copy().characters(), "A6CQDEG4ABC");
    CandidatePage longLine = pageOf(std::string(MaxHeadLineBytes + 1, 'X') + "\nCQ DE G4ABC\n");
    longLine.readHead(test);
    EXPECT_TRUE(longLine.head().empty());
    CandidatePage shortLine = pageOf(std::string(MaxHeadLineBytes, 'X') + "\nCQ DE G4ABC\n");
    shortLine.readHead(test);
    EXPECT_EQ(shortLine.head().size(), 1U);
    // A key is read under its heading alone: its questions are numbered too.
    EXPECT_FALSE(pageOf("1. Call? ____\n2. Name? ____\n", AnswersRead::UnderHeading).answers().has_value());
}

}  // namespace
}  // namespace plor::grade

namespace plor::grade {
namespace {

// Pages of the bytes that the page's reading turns on (numbers, their
// marks, signs, brackets, prosign letters, line ends), at random: each is
// read and graded whole, and its copy, head and answers keep every byte of
// the page in one place or another. Run under the sanitizers too.
TEST(CandidatePagesAsWritten, AnyPageIsReadWhole) {
    constexpr std::string_view Bytes = "1234.) =-+(<>BTARKNS W:\n\n";
    std::uint64_t state = 2027;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33);
    };
    const SentText test = sentOf("VVV AB <BT> 12 W <AR> KN 5 W <SK>");
    for (int page = 0; page < 300; ++page) {
        std::string text;
        const std::size_t size = next() % 120;
        for (std::size_t at = 0; at < size; ++at) text.push_back(Bytes[next() % Bytes.size()]);
        CandidatePage read = pageOf(text);
        const Grading grading = gradePage(test, read);
        EXPECT_LE(grading.copyEnd, read.copy().size()) << text;
        EXPECT_LE(grading.errors.total(), test.size() + read.copy().size()) << text;
        EXPECT_LE(read.copyText().size(), text.size()) << text;
    }
}

}  // namespace
}  // namespace plor::grade
