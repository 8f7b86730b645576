// The PDF sheet from the command line, judged by qpdf and poppler's tools
// where they are installed (CI installs them): a valid file on the paper
// asked for, whose text asks every question and answers none; a ruled line
// drawn for each row of the copy, the copy whole on one page and the
// questions on a page after it; the same pages whatever font the system
// prefers for "monospace", and a clear refusal where the sheet's font is
// missing; the date of SOURCE_DATE_EPOCH, and a refusal of one no PDF date
// can hold. A machine without the sheet's one font skips the tests that
// draw a sheet, saying so: no test depends on the machine's fonts.
#include <algorithm>
#include <iterator>
#include <numeric>

#include "support/cli_fixture.hpp"
#include "text/sent_text.hpp"

namespace plor {
namespace {

using namespace test;

// A judge of this machine, by its name on the PATH, or nothing.
std::string judge(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t colon = dirs.find(':', at);
        if (colon == std::string::npos) colon = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(at, colon - at)) / name;
        if (colon > at && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = colon + 1;
    }
    return {};
}

// What `command` writes to standard output, and whether it exits with 0.
std::pair<bool, std::string> judged(const std::string& command, const fs::path& output) {
    const int status = std::system((command + " > '" + output.string() + "' 2>&1").c_str());
    return {status == 0, readFile(output)};
}

// Why this run could not write a PDF sheet on this machine, or nothing: a
// build without PDF sheets refuses one on the command line, and a machine
// without the sheet's font is told so.
std::string noPdfHere(const Outcome& outcome) {
    if (outcome.exitStatus == 2) return "this build writes no PDF: " + outcome.standardOutput;
    if (outcome.exitStatus == 1 && outcome.standardOutput.find("which fontconfig does not find") != std::string::npos)
        return "the sheet's font is not installed: " + outcome.standardOutput;
    return {};
}

#define SKIP_WITHOUT_PDF(outcome) \
    if (const std::string why = noPdfHere(outcome); !why.empty()) GTEST_SKIP() << why

struct Judges {
    std::string qpdf = judge("qpdf");
    std::string pdftotext = judge("pdftotext");
    std::string pdfinfo = judge("pdfinfo");
    bool here() const { return !qpdf.empty() && !pdftotext.empty() && !pdfinfo.empty(); }
};

#define SKIP_WITHOUT_JUDGES(judges) \
    if (!(judges).here()) GTEST_SKIP() << "qpdf and poppler-utils (pdftotext, pdfinfo) are not installed"

// A file's path quoted for the shell.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The lines of the key's block after `heading` (Questions or Answers), up to
// the blank line that ends it.
std::vector<std::string> keyBlock(const std::string& key, const std::string& heading) {
    std::vector<std::string> lines;
    const std::size_t from = key.find("\n" + heading + "\n");
    if (from == std::string::npos) return lines;
    std::istringstream in(key.substr(from + heading.size() + 2));
    for (std::string line; std::getline(in, line) && !line.empty();) lines.push_back(line);
    return lines;
}

TEST_F(Cli, PdfSheetPassesTheJudges) {
    const Judges judges;
    SKIP_WITHOUT_JUDGES(judges);
    Outcome composed = run({"--compose=7", "exam.txt", "--quiz=key.txt", "--sheet=sheet.pdf", "--paper=letter"});
    SKIP_WITHOUT_PDF(composed);
    ASSERT_EQ(composed.exitStatus, 0) << composed.standardOutput;
    const auto [valid, checked] = judged(judges.qpdf + " --check " + quoted(at("sheet.pdf")), at("check.txt"));
    EXPECT_TRUE(valid) << checked;
    const auto [read, text] = judged(judges.pdftotext + " " + quoted(at("sheet.pdf")) + " -", at("text.txt"));
    ASSERT_TRUE(read) << text;
    const std::string key = readFile(at("key.txt"));
    const std::vector<std::string> questions = keyBlock(key, "Questions");
    const std::vector<std::string> answers = keyBlock(key, "Answers");
    ASSERT_EQ(answers.size(), 10u) << key;
    std::string asked;
    for (const std::string& line : questions) asked += line + "\n";
    for (const std::string& line : answers) {
        // The first form, as the text gives it; a call the questions name
        // their stations by is on the sheet as a question's word.
        std::string answer = line.substr(line.find(". ") + 2);
        answer = answer.substr(0, answer.find(" | "));
        if (answer.size() >= 3 && asked.find(answer) == std::string::npos) {
            EXPECT_EQ(text.find(answer), std::string::npos) << answer;
        }
    }
    // Each question as the key asks it, the first of its words (a long one
    // wraps on the sheet as in the key).
    ASSERT_FALSE(questions.empty());
    for (const std::string& line : questions) {
        if (line[0] == ' ') continue;
        EXPECT_NE(text.find(line.substr(line.find(". ") + 2, 20)), std::string::npos) << line;
    }
    for (const char* words : {"Answers", "Name:", "Result:", "Initials:", "Answer the questions from your own copy."})
        EXPECT_NE(text.find(words), std::string::npos) << words;
    EXPECT_EQ(text.find("slots"), std::string::npos) << text;
    const auto [informed, letter] = judged(judges.pdfinfo + " " + quoted(at("sheet.pdf")), at("info.txt"));
    EXPECT_NE(letter.find("612 x 792 pts"), std::string::npos) << letter;
    ASSERT_EQ(run({"--compose=7", "exam.txt", "--sheet=a4.pdf", "--paper=a4"}).exitStatus, 0);
    const auto [a4informed, a4] = judged(judges.pdfinfo + " " + quoted(at("a4.pdf")), at("info.txt"));
    EXPECT_NE(a4.find("595.276 x 841.89 pts"), std::string::npos) << a4;
    // The example's PDF sheet says what plor writes now.
    ASSERT_EQ(run({"--compose=2027", "--speed=13", "--minutes=3", "example.txt", "--sheet=example.pdf", "--paper=a4"})
                  .exitStatus,
              0);
    const auto [fresh, now] = judged(judges.pdftotext + " " + quoted(at("example.pdf")) + " -", at("text.txt"));
    const auto [kept, example] = judged(
        judges.pdftotext + " " + quoted(fs::path(PLOR_SOURCE_DIR) / "examples/composed.pdf") + " -", at("text.txt"));
    EXPECT_TRUE(fresh && kept);
    EXPECT_EQ(example, now);
}

// Configurations of fontconfig, written in the test's folder, that keep the
// system's and add `rule`: one that prefers another face for monospace, as
// desktops with fonts-noto-mono do, or puts another family in the place of
// the sheet's.
std::string fontSetup(const std::string& rule) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n  " +
           rule + "\n</fontconfig>\n";
}

std::string prefersForMonospace(const std::string& family) {
    return fontSetup("<alias binding=\"strong\"><family>monospace</family><prefer><family>" + family +
                     "</family></prefer></alias>");
}

// The same exam gives the same pages, and the same bytes, whatever font the
// system prefers: the sheet names its one font and takes no other.
TEST_F(Cli, PdfSheetIsTheSameUnderEitherFontSetup) {
    const Judges judges;
    SKIP_WITHOUT_JUDGES(judges);
    test::Run plain;
    plain.arguments = {"--compose=2027", "--speed=13", "--minutes=5", "exam.txt", "--sheet=plain.pdf"};
    plain.environment = {"SOURCE_DATE_EPOCH=1798803000"};
    const Outcome first = run(plain);
    SKIP_WITHOUT_PDF(first);
    ASSERT_EQ(first.exitStatus, 0) << first.standardOutput;
    const auto [informed, info] = judged(judges.pdfinfo + " " + quoted(at("plain.pdf")), at("info.txt"));
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    const int pages = std::stoi(info.substr(pagesAt + 6));
    EXPECT_GE(pages, 2);
    // Against the default, a setup that prefers Noto Sans Mono and one that
    // prefers DejaVu Sans Mono: where Noto is installed, a sheet that took
    // the system's monospace would differ between these two.
    for (const char* family : {"Noto Sans Mono", "DejaVu Sans Mono"}) {
        SCOPED_TRACE(family);
        writeFile(at("fonts.conf"), prefersForMonospace(family));
        test::Run other = plain;
        other.arguments.back() = "--sheet=other.pdf";
        other.environment.push_back("FONTCONFIG_FILE=" + at("fonts.conf").string());
        const Outcome second = run(other);
        // A fontconfig that keeps its configuration elsewhere finds no font
        // under the included file: nothing to compare there.
        if (!noPdfHere(second).empty())
            GTEST_SKIP() << "no fonts under /etc/fonts/fonts.conf: " << second.standardOutput;
        ASSERT_EQ(second.exitStatus, 0) << second.standardOutput;
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const std::string pageOnly = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
            const auto [readPlain, plainText] =
                judged(judges.pdftotext + pageOnly + quoted(at("plain.pdf")) + " -", at("plain.txt"));
            const auto [readOther, otherText] =
                judged(judges.pdftotext + pageOnly + quoted(at("other.pdf")) + " -", at("other.txt"));
            EXPECT_TRUE(readPlain && readOther);
            EXPECT_FALSE(plainText.empty());
            EXPECT_EQ(plainText, otherText);
        }
        EXPECT_TRUE(readFile(at("plain.pdf")) == readFile(at("other.pdf"))) << "the font setup changed the bytes";
        const std::string fonts = judge("pdffonts");
        if (fonts.empty()) continue;
        const auto [listed, list] = judged(fonts + " " + quoted(at("other.pdf")), at("fonts.txt"));
        EXPECT_NE(list.find("DejaVuSansMono"), std::string::npos) << list;
        EXPECT_EQ(list.find("Noto"), std::string::npos) << list;
    }
}

// Where fontconfig finds no DejaVu Sans Mono, a PDF sheet is refused before
// anything is written, saying which font and package it needs; nothing is
// set in another font. A setup with no fonts at all, and one that puts
// another family in its place, show it on any machine.
TEST_F(Cli, PdfSheetWithoutItsFontIsRefused) {
    const std::string none = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const std::string replaced = fontSetup(
        "<match target=\"pattern\"><test name=\"family\"><string>DejaVu Sans Mono</string></test>"
        "<edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>Noto Sans Mono</string></edit></match>");
    for (const std::string& setup : {none, replaced}) {
        SCOPED_TRACE(setup);
        writeFile(at("fonts.conf"), setup);
        writeFile(at("exam.txt"), "old");
        test::Run bare;
        bare.arguments = {"--compose=7", "exam.txt", "--sheet=sheet.pdf"};
        bare.environment = {"FONTCONFIG_FILE=" + at("fonts.conf").string()};
        const Outcome refused = run(bare);
        if (refused.exitStatus == 2) GTEST_SKIP() << "this build writes no PDF: " << refused.standardOutput;
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(refused.standardOutput,
                  "\nUnable to open sheet file, \"sheet.pdf\"!\nA PDF sheet is set in DejaVu Sans Mono "
                  "(fonts-dejavu-core), which fontconfig does not find; plor sets it in no other font.\n\n" +
                      AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("sheet.pdf")));
        EXPECT_EQ(readFile(at("exam.txt")), "old");
        // A text sheet needs no font.
        bare.arguments.back() = "--sheet=sheet.txt";
        EXPECT_EQ(run(bare).exitStatus, 0);
    }
}

// The uncompressed content stream of each page of `pdf`, by qpdf's QDF form.
std::vector<std::string> pageContents(const std::string& qpdf, const fs::path& pdf, const fs::path& qdf) {
    const auto [done, said] =
        judged(qpdf + " --qdf --object-streams=disable " + quoted(pdf) + " " + quoted(qdf), qdf.string() + ".txt");
    EXPECT_TRUE(done) << said;
    const std::string text = readFile(qdf);
    std::vector<std::string> pages;
    const std::string mark = "%% Contents for page ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        pages.push_back(text.substr(at, text.find("endstream", at) - at));
    return pages;
}

// The copy's rules on each page: the lines drawn across from where the text
// begins (the title's left edge, the x of the first text matrix, `a b c d
// x y Tm`), as the fields' and blanks' rules begin after their words. A
// rule is drawn as `x y m x' y l`.
std::vector<int> copyRulesByPage(const std::vector<std::string>& pages) {
    std::vector<int> rules;
    std::vector<std::vector<std::string>> words;
    for (const std::string& page : pages) {
        std::istringstream in(page);
        words.emplace_back(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
    }
    if (words.empty()) return rules;
    const auto textMatrix = std::find(words[0].begin(), words[0].end(), "Tm");
    if (textMatrix - words[0].begin() < 6) return rules;
    const std::string left = textMatrix[-2];
    for (const std::vector<std::string>& page : words) {
        int count = 0;
        for (std::size_t at = 2; at + 3 < page.size(); ++at)
            if (page[at] == "m" && page[at + 3] == "l" && page[at - 2] == left && page[at - 1] == page[at + 2]) ++count;
        rules.push_back(count);
    }
    return rules;
}

struct CopyCase {
    std::vector<std::string> exam;
    const char* paper;
    bool fitsAPage = true;  // else the copy fills whole pages, one after another
};

class CliCopyRules : public Cli, public testing::WithParamInterface<CopyCase> {};

// A rule for each row of the copy, all on one page, whether the copy fits
// under the head or needs a page of its own (a copy longer than a page on
// pages that follow each other); the questions on the page after it, with
// none of the copy's rules.
TEST_P(CliCopyRules, AreOneARowOnOnePage) {
    const Judges judges;
    SKIP_WITHOUT_JUDGES(judges);
    std::vector<std::string> arguments = GetParam().exam;
    for (const char* more : {"exam.txt", "--sheet=sheet.pdf"}) arguments.push_back(more);
    arguments.push_back(std::string("--paper=") + GetParam().paper);
    const Outcome composed = run(arguments);
    SKIP_WITHOUT_PDF(composed);
    ASSERT_EQ(composed.exitStatus, 0) << composed.standardOutput;
    SentText sent;
    ASSERT_TRUE(sent.add(readFile(at("exam.txt"))));
    const int rows = static_cast<int>((sent.slots() + RowLength - 1) / RowLength);
    const std::vector<int> rules = copyRulesByPage(pageContents(judges.qpdf, at("sheet.pdf"), at("sheet.qdf")));
    ASSERT_GE(rules.size(), 2u);
    const auto copyPage = std::find_if(rules.begin(), rules.end(), [](int count) { return count > 0; });
    ASSERT_NE(copyPage, rules.end()) << "no copy rule drawn";
    const auto copyEnd = std::find(copyPage, rules.end(), 0);
    if (GetParam().fitsAPage) {
        EXPECT_EQ(*copyPage, rows);
    } else
        EXPECT_GT(copyEnd - copyPage, 1);
    EXPECT_EQ(std::accumulate(copyPage, copyEnd, 0), rows);
    EXPECT_EQ(std::accumulate(rules.begin(), rules.end(), 0), rows);
    const int questionsPage = static_cast<int>(copyEnd - rules.begin()) + 1;
    const std::string pageOnly = " -f " + std::to_string(questionsPage) + " -l " + std::to_string(questionsPage) + " ";
    const auto [read, text] = judged(judges.pdftotext + pageOnly + quoted(at("sheet.pdf")) + " -", at("text.txt"));
    EXPECT_TRUE(read) << text;
    EXPECT_NE(text.find("Questions"), std::string::npos) << text;
    EXPECT_NE(text.find("Answers"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Table, CliCopyRules,
                         testing::Values(CopyCase{{"--compose=7"}, "a4"}, CopyCase{{"--compose=7"}, "letter"},
                                         // 11 rows: on A4 under the head, on letter a page of their own
                                         CopyCase{{"--compose=5", "--speed=13", "--minutes=4"}, "a4"},
                                         CopyCase{{"--compose=5", "--speed=13", "--minutes=4"}, "letter"},
                                         // 14 rows, a page of their own on either
                                         CopyCase{{"--compose=2027", "--speed=13", "--minutes=5"}, "a4"},
                                         // 21 rows, a letter page's worth, which once ran 19 and 2
                                         CopyCase{{"--compose=5", "--speed=20", "--minutes=5"}, "letter"},
                                         // 41 rows: two pages of copy
                                         CopyCase{{"--compose=5", "--speed=20", "--minutes=10"}, "a4", false}));

// A PDF sheet carries the time it was written, so two sheets of one exam
// differ; with SOURCE_DATE_EPOCH set, as reproducible builds set it, that is
// the date given, and the same exam makes the same bytes. Empty, it is as if
// unset; a value that is no whole number of seconds a PDF's four-digit year
// can hold is refused before anything is written, never a garbage date.
TEST_F(Cli, PdfSheetGivesTheDateOfSourceDateEpoch) {
    test::Run first;
    first.arguments = {"--compose=7", "exam.txt", "--sheet=first.pdf"};
    first.environment = {"SOURCE_DATE_EPOCH=1798803000"};
    const Outcome written = run(first);
    SKIP_WITHOUT_PDF(written);
    ASSERT_EQ(written.exitStatus, 0) << written.standardOutput;
    test::Run second = first;
    second.arguments = {"--compose=7", "exam.txt", "--sheet=second.pdf"};
    ASSERT_EQ(run(second).exitStatus, 0);
    // The date as the PDF holds it, with or without the D: before it (cairo
    // 1.16 leaves it out; readers take both).
    const auto creationDate = [](const std::string& pdf) {
        const std::size_t at = pdf.find("/CreationDate (");
        return at == std::string::npos ? std::string() : pdf.substr(at, pdf.find(')', at) - at);
    };
    const std::string pdf = readFile(at("first.pdf"));
    EXPECT_NE(creationDate(pdf).find("20270101113000"), std::string::npos) << creationDate(pdf);
    EXPECT_TRUE(pdf == readFile(at("second.pdf"))) << "two sheets of one exam differ";

    test::Run last = first;
    last.environment = {"SOURCE_DATE_EPOCH=253402300799"};
    ASSERT_EQ(run(last).exitStatus, 0);
    EXPECT_NE(creationDate(readFile(at("first.pdf"))).find("99991231235959"), std::string::npos);

    test::Run now = first;
    now.arguments = {"--compose=7", "exam.txt", "--sheet=now.pdf"};
    now.environment = {"SOURCE_DATE_EPOCH="};
    ASSERT_EQ(run(now).exitStatus, 0);
    const std::string date = creationDate(readFile(at("now.pdf")));
    EXPECT_FALSE(date.empty());
    EXPECT_EQ(date.find("2027010111"), std::string::npos) << date;

    writeFile(at("exam.txt"), "old");
    for (const char* unread :
         {"SOURCE_DATE_EPOCH=253402300800", "SOURCE_DATE_EPOCH=99999999999999999999", "SOURCE_DATE_EPOCH=-5",
          "SOURCE_DATE_EPOCH=17e8", "SOURCE_DATE_EPOCH=now", "SOURCE_DATE_EPOCH= 1798803000"}) {
        SCOPED_TRACE(unread);
        test::Run refused = first;
        refused.arguments = {"--compose=7", "exam.txt", "--sheet=refused.pdf"};
        refused.environment = {unread};
        const Outcome outcome = run(refused);
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.standardOutput,
                  "\nUnable to open sheet file, \"refused.pdf\"!\nSOURCE_DATE_EPOCH is set, but not to a whole "
                  "number of seconds from 0 to 253402300799 (the end of the year 9999), the date the sheet would "
                  "give.\n\n" +
                      AbnormalEnd);
        EXPECT_FALSE(fs::exists(at("refused.pdf")));
        EXPECT_EQ(readFile(at("exam.txt")), "old");
    }
    // A text sheet gives no date, and reads no SOURCE_DATE_EPOCH.
    test::Run text = first;
    text.arguments = {"--compose=7", "exam.txt", "--sheet=sheet.txt"};
    text.environment = {"SOURCE_DATE_EPOCH=now"};
    EXPECT_EQ(run(text).exitStatus, 0);
}

}  // namespace
}  // namespace plor
