// Showing characters and names safely: what is escaped and how, what is
// shown as itself, and a name's bytes that are no UTF-8 character.
#include <gtest/gtest.h>

#include <string>

#include "text/shown_text.hpp"

namespace plor {
namespace {

// Each row of the table pairs the bytes of one character with the text expected for it, and the
// parameterised test sends them through both showCharacter and showName, so the two must agree on
// every row. The separate tests then give showName whole names, where valid characters, broken
// sequences and controls stand side by side. The escapes take three forms: two hex digits for a
// single byte, four for a code point that fits them, and eight above that, in capitals throughout.
struct ShownCase {
    const char* name;
    std::string bytes;  // one character: a valid UTF-8 sequence or one byte
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShownCase; a failure then prints the row's name.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, CharacterAsATerminalMayGetIt) {
    const ShownCase& c = GetParam();
    char shown[MaxShownBytes];
    // The length is passed in and another comes back, so the check relies on no terminator in the
    // buffer.
    std::size_t length = showCharacter(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), shown);
    EXPECT_EQ(std::string(shown, length), c.shown);
    // A name of that one character is shown the same way.
    EXPECT_EQ(showName(c.bytes.c_str()), c.bytes[0] == '\0' ? "" : c.shown);
}

INSTANTIATE_TEST_SUITE_P(Characters, Shown,
                         testing::Values(ShownCase{"Letter", "a", "a"}, ShownCase{"Space", " ", " "},
                                         ShownCase{"Tilde", "~", "~"}, ShownCase{"Backslash", "\\", "\\"},
                                         ShownCase{"Escape", "\x1b", "\\x1B"}, ShownCase{"Tab", "\t", "\\x09"},
                                         ShownCase{"LineFeed", "\n", "\\x0A"}, ShownCase{"Delete", "\x7f", "\\x7F"},
                                         ShownCase{"LoneHighByte", "\x9b", "\\x9B"},
                                         ShownCase{"C1ControlInUtf8", "\xc2\x9b", "\\u009B"},
                                         ShownCase{"LastC1Control", "\xc2\x9f", "\\u009F"},
                                         ShownCase{"NoBreakSpaceIsShown", "\xc2\xa0", "\xc2\xa0"},
                                         ShownCase{"SoftHyphen", "\xc2\xad", "\\u00AD"},
                                         ShownCase{"UmlautIsShown", "\xc3\xbc", "\xc3\xbc"},
                                         ShownCase{"ArabicLetterMark", "\xd8\x9c", "\\u061C"},
                                         ShownCase{"ZeroWidthSpace", "\xe2\x80\x8b", "\\u200B"},
                                         ShownCase{"RightToLeftMark", "\xe2\x80\x8f", "\\u200F"},
                                         ShownCase{"EnDashIsShown", "\xe2\x80\x93", "\xe2\x80\x93"},
                                         ShownCase{"LineSeparator", "\xe2\x80\xa8", "\\u2028"},
                                         ShownCase{"RightToLeftOverride", "\xe2\x80\xae", "\\u202E"},
                                         ShownCase{"NarrowNoBreakSpaceIsShown", "\xe2\x80\xaf", "\xe2\x80\xaf"},
                                         ShownCase{"WordJoiner", "\xe2\x81\xa0", "\\u2060"},
                                         ShownCase{"PopDirectionalIsolate", "\xe2\x81\xa9", "\\u2069"},
                                         ShownCase{"EuroSignIsShown", "\xe2\x82\xac", "\xe2\x82\xac"},
                                         ShownCase{"ByteOrderMark", "\xef\xbb\xbf", "\\uFEFF"},
                                         ShownCase{"InterlinearAnnotation", "\xef\xbf\xb9", "\\uFFF9"},
                                         ShownCase{"EmojiIsShown", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
                                         ShownCase{"TagCharacter", "\xf3\xa0\x80\x81", "\\U000E0001"},
                                         ShownCase{"CancelTag", "\xf3\xa0\x81\xbf", "\\U000E007F"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Backslashes and quotes pass through undoubled.
TEST(ShownName, PlainNamesAreShownAsTheyAre) {
    EXPECT_EQ(showName("examples/practice.txt"), "examples/practice.txt");
    EXPECT_EQ(showName("nofolder\\out.txt"), "nofolder\\out.txt");
    EXPECT_EQ(showName("M\xc3\xbcnchen \"1\".txt"), "M\xc3\xbcnchen \"1\".txt");
}

TEST(ShownName, EveryByteThatIsNoCharacterIsShownInHex) {
    // A lead byte cut short by the next byte or by the end of the name, an
    // overlong form and a surrogate.
    EXPECT_EQ(showName("a\xe2\x82z"), "a\\xE2\\x82z");
    // F0 announces four bytes but the name ends after two, so the reader must stop at the
    // terminator.
    EXPECT_EQ(showName("a\xf0\x9f"), "a\\xF0\\x9F");
    // C0 AF would decode to 2F, the slash, which has a one-byte form.
    EXPECT_EQ(showName("\xc0\xaf"), "\\xC0\\xAF");
    // These three bytes would decode to D800, a surrogate, so each is escaped by itself.
    EXPECT_EQ(showName("\xed\xa0\x80"), "\\xED\\xA0\\x80");
}

TEST(ShownName, ATerminalSequenceIsDisarmed) {
    // ESC ] 0 ; up to BEL sets a terminal's window title. Only the controls and the override are
    // replaced; the letters between them stay. In these literals a hex escape runs on through any
    // hex digit, so the character after one must not be such a digit.
    EXPECT_EQ(showName("\x1b]0;owned\x07report\xe2\x80\xaetxt.exe"), "\\x1B]0;owned\\x07report\\u202Etxt.exe");
}

}  // namespace
}  // namespace plor
