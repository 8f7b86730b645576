// The notes on unsent characters: where each is, how it is shown, what
// gives no note, UTF-8 valid and not, and the cap on the number of notes.
// Every text is fed whole and byte by byte, which must give the same notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "text/sent_text.hpp"
#include "text/unsent_notes.hpp"
#include "support/captured_text.hpp"

namespace plor {
namespace {

std::string notesOn(const std::string& text, std::size_t piece) {
    const test::NotesCapture notes = test::notesInPieces(text, piece);
    EXPECT_TRUE(notes.finished);
    return notes.text;
}

struct NotesCase {
    const char* name;
    std::string text;
    std::string notes;
};

void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class Notes : public testing::TestWithParam<NotesCase> {};

TEST_P(Notes, AreWrittenWhereTheCharactersAre) {
    const NotesCase& c = GetParam();
    EXPECT_EQ(notesOn(c.text, c.text.size() + 1), c.notes);
    EXPECT_EQ(notesOn(c.text, 1), c.notes) << "fed byte by byte";
}

std::string note(int line, int column, const std::string& shown) {
    return "t.txt:" + std::to_string(line) + ":" + std::to_string(column) + ": \"" + shown + "\" is not sent\n";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Notes,
    testing::Values(
        NotesCase{"SentTextAndWhitespaceGiveNone", "Now is\tthe time, 73. $@-/?\r\n\v\f", ""},
        NotesCase{"MarksOfTheKeyboard", "a(b)=+", note(1, 2, "(") + note(1, 4, ")") +
                                                      note(1, 5, "=") + note(1, 6, "+")},
        NotesCase{"LinesCountAtLineFeedsAndCarriageReturnsTakeAColumn", "ab\r\n\r(\n\n;",
                  note(2, 2, "(") + note(4, 1, ";")},
        NotesCase{"UnderscoreIsNotSent", "_", note(1, 1, "_")},
        // The brackets of a prosign are markup; a bracket that opens no
        // prosign is a character of the text, noted where it stands.
        NotesCase{"ProsignBracketsGiveNoNote", "CQ <sk> <AR><BT>", ""},
        NotesCase{"BracketsThatOpenNoProsign", "<A> <S K>\n<K1> <<SK>> <SK",
                  note(1, 1, "<") + note(1, 3, ">") + note(1, 5, "<") + note(1, 9, ">") +
                      note(2, 1, "<") + note(2, 4, ">") + note(2, 6, "<") + note(2, 11, ">") +
                      note(2, 13, "<")},
        NotesCase{"ABracketBeforeAnotherUnsentCharacter", "<(SK>", note(1, 1, "<") +
                                                                   note(1, 2, "(") +
                                                                   note(1, 5, ">")},
        NotesCase{"ValidUtf8IsOneCharacterShownAsItself",
                  "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80!",
                  note(1, 2, "\xc3\xbc") + note(1, 9, "\xe2\x82\xac") +
                      note(1, 11, "\xf0\x9f\x98\x80") + note(1, 12, "!")},
        NotesCase{"ControlsAndHighBytesAreShownInHex", std::string("\x01\x1a\x7f\x80\xff", 5) +
                                                           std::string(1, '\0'),
                  note(1, 1, "\\x01") + note(1, 2, "\\x1A") + note(1, 3, "\\x7F") +
                      note(1, 4, "\\x80") + note(1, 5, "\\xFF") + note(1, 6, "\\x00")},
        NotesCase{"ControlsAndFormatCharactersNeverReachTheTerminalAsThemselves",
                  "\x1b[2J\xc2\x9b" "1m\xe2\x80\xae" "ab\xe2\x80\x8b\xef\xbb\xbf\xc2\xad",
                  note(1, 1, "\\x1B") + note(1, 2, "[") + note(1, 5, "\\u009B") +
                      note(1, 8, "\\u202E") + note(1, 11, "\\u200B") + note(1, 12, "\\uFEFF") +
                      note(1, 13, "\\u00AD")},
        NotesCase{"QuoteAndBackslashAreEscaped", "\"\\", note(1, 1, "\\\"") + note(1, 2, "\\\\")},
        NotesCase{"OverlongFormsAreBytesOfTheirOwn", "\xc0\xaf\xe0\x80\x80",
                  note(1, 1, "\\xC0") + note(1, 2, "\\xAF") + note(1, 3, "\\xE0") +
                      note(1, 4, "\\x80") + note(1, 5, "\\x80")},
        NotesCase{"SurrogatesAndValuesPastTheLastAreInvalid", "\xed\xa0\x80\xf4\x90\x80\x80",
                  note(1, 1, "\\xED") + note(1, 2, "\\xA0") + note(1, 3, "\\x80") +
                      note(1, 4, "\\xF4") + note(1, 5, "\\x90") + note(1, 6, "\\x80") +
                      note(1, 7, "\\x80")},
        NotesCase{"ASequenceBrokenOffLeavesItsBytes", "\xe2\x82" "a(\xe2\n",
                  note(1, 1, "\\xE2") + note(1, 2, "\\x82") + note(1, 4, "(") +
                      note(1, 5, "\\xE2")},
        NotesCase{"ASequenceCutByTheEndOfTheText", "a\xf0\x9f\x98",
                  note(1, 2, "\\xF0") + note(1, 3, "\\x9F") + note(1, 4, "\\x98")},
        NotesCase{"AHundredNotesThenTheCountOfTheRest", std::string(150, '('), [] {
                      std::string notes;
                      for (int column = 1; column <= 100; ++column) notes += note(1, column, "(");
                      return notes + "t.txt: 50 more characters are not sent\n";
                  }()},
        NotesCase{"ExactlyAHundredNotesAndNoCount", std::string(100, '('), [] {
                      std::string notes;
                      for (int column = 1; column <= 100; ++column) notes += note(1, column, "(");
                      return notes;
                  }()},
        NotesCase{"OneNoteTooManyIsCounted", std::string(101, '('), [] {
                      std::string notes;
                      for (int column = 1; column <= 100; ++column) notes += note(1, column, "(");
                      return notes + "t.txt: 1 more characters are not sent\n";
                  }()}),
    [](const auto& param) { return std::string(param.param.name); });

// The text's name heads every note, and is shown by the same rules.
// With no stream the notes are only counted: every unsent character, the
// bytes of a sequence cut short one each, past the cap on notes too.
TEST(NotesCount, CountsWhatTheNotesWouldSay) {
    struct {
        std::string text;
        std::uint64_t count;
    } const cases[] = {
        {"PARIS paris 73", 0},
        {"JO(ANN) <SK>", 2},  // the brackets of a prosign are markup
        {"<A> <SK", 3},
        {"caf\xc3\xa9 \xe2\x82", 3},  // a character, then two bytes cut short
        {std::string(150, '='), 150},
        {std::string("a\0b", 3), 1},
    };
    for (const auto& row : cases) {
        // Whole, and a byte at a time: a sequence may be cut between blocks.
        for (std::size_t piece : {row.text.size() + 1, std::size_t{1}}) {
            UnsentNotes counting(nullptr, "t.txt");
            const auto* bytes = reinterpret_cast<const unsigned char*>(row.text.data());
            for (std::size_t at = 0; at < row.text.size(); at += piece)
                counting.see(bytes + at, std::min(piece, row.text.size() - at));
            EXPECT_TRUE(counting.finish());
            EXPECT_EQ(counting.count(), row.count) << row.text << " in pieces of " << piece;
        }
    }
}

// A reader that takes some characters for sent ones (a copy's written
// zeros) has them left out of the notes and the count, wherever the blocks
// cut them; the same bytes cut short, or in another character, are noted.
TEST(NotesTakenAsSent, GiveNoNoteWherePiecesCutThem) {
    static constexpr std::string_view Zeros[] = {"\xC3\x98", "\xE2\x88\x85"};
    const struct {
        std::string text;
        std::string notes;
    } rows[] = {
        {"1\xC3\x98 \xE2\x88\x85", ""},
        {"\xC3\x98\xC3\x85", note(1, 2, "\xC3\x85")},               // the next character is
        {"A \xE2\x88", note(1, 3, "\\xE2") + note(1, 4, "\\x88")},  // cut short by the end
        {"\xC3\x98(", note(1, 2, "(")},
    };
    for (const auto& row : rows) {
        for (std::size_t piece : {row.text.size() + 1, std::size_t{1}}) {
            test::CapturedText out;
            UnsentNotes notes(out.file(), "t.txt");
            UnsentNotes counting(nullptr, "t.txt");
            notes.takeAsSent(Zeros, std::size(Zeros));
            counting.takeAsSent(Zeros, std::size(Zeros));
            const auto* bytes = reinterpret_cast<const unsigned char*>(row.text.data());
            for (std::size_t at = 0; at < row.text.size(); at += piece) {
                notes.see(bytes + at, std::min(piece, row.text.size() - at));
                counting.see(bytes + at, std::min(piece, row.text.size() - at));
            }
            EXPECT_TRUE(notes.finish());
            EXPECT_TRUE(counting.finish());
            EXPECT_EQ(out.text(), row.notes) << row.text << " in pieces of " << piece;
            EXPECT_EQ(counting.count(), notes.count()) << row.text << " in pieces of " << piece;
        }
    }
}

TEST(NotesOutput, TheNameIsShownEscaped) {
    test::CapturedText out;
    UnsentNotes notes(out.file(), "a\x1b]0;x\x07\xe2\x80\xae.txt");
    notes.see(reinterpret_cast<const unsigned char*>("("), 1);
    EXPECT_TRUE(notes.finish());
    EXPECT_EQ(out.text(), "a\\x1B]0;x\\x07\\u202E.txt:1:1: \"(\" is not sent\n");
}

TEST(NotesOutput, AFailedWriteIsTold) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    UnsentNotes notes(full, "t.txt");
    std::string text(5000, '(');
    notes.see(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EXPECT_FALSE(notes.finish());
    std::fclose(full);
}

// The notes and the sent text read prosigns by one rule: over every short
// text of brackets, letters, a digit and a space, the notes leave out
// exactly the two brackets of each prosign the sent text keys, no more and
// no fewer.
TEST(NotesCount, LeaveOutTheBracketsOfEveryProsignTheSentTextKeys) {
    const std::string bytes = "<>SK1 ";
    const std::string longer[] = {"<ABCDEFG>", "<ABCDEFGH>", "<<SK>>", "x<SK>y<"};
    std::vector<std::string> texts(std::begin(longer), std::end(longer));
    for (std::size_t length = 1, count = bytes.size(); length <= 6; ++length, count *= bytes.size())
        for (std::size_t code = 0; code < count; ++code) {
            std::string text;
            for (std::size_t rest = code, at = 0; at < length; ++at, rest /= bytes.size())
                text += bytes[rest % bytes.size()];
            texts.push_back(text);
        }
    for (const std::string& text : texts) {
        SentText sent;
        ASSERT_TRUE(sent.add(text));
        UnsentNotes counting(nullptr, "t.txt");
        counting.see(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        ASSERT_TRUE(counting.finish());
        const auto marks = static_cast<std::uint64_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return c == '<' || c == '>'; }));
        ASSERT_EQ(counting.count(), marks - 2 * sent.prosigns()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace plor
