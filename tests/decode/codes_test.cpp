// The tree of codes the key's model decides in: its nodes are exactly the
// codes of the characters, the prosigns of at most seven elements, the
// error sign's runs of dits and the codes on the way to them, each where its elements lead, so that a
// path through the tree that ends a character can only be a character.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "decode/codes.hpp"
#include "text/morse_code.hpp"

namespace plor::decode {
namespace {

// A code written as dots and dashes, first element first.
std::string written(const Code& code) {
    std::string text;
    for (int e = 0; e < code.length; ++e) text += ((code.dahs >> e) & 1U) != 0 ? '-' : '.';
    return text;
}

// The node that `code` leads to from the root, or -1.
int nodeOf(const std::string& code) {
    const std::vector<CodeNode>& tree = codeTree();
    int at = 0;
    for (char element : code) {
        at = tree[static_cast<std::size_t>(at)].child[element == '-' ? 1 : 0];
        if (at < 0) return -1;
    }
    return at;
}

struct EndCase {
    const char* code;
    char character;       // 0 for a prosign
    const char* prosign;  // null for a character
};

class CodeTreeEnds : public testing::TestWithParam<EndCase> {};

TEST_P(CodeTreeEnds, TheCodeLeadsToItsCharacter) {
    const EndCase& c = GetParam();
    const int at = nodeOf(c.code);
    ASSERT_GE(at, 0) << c.code;
    const CodeNode& node = codeTree()[static_cast<std::size_t>(at)];
    EXPECT_TRUE(node.ends());
    EXPECT_EQ(node.character, c.character);
    if (c.prosign == nullptr) {
        EXPECT_EQ(node.prosign, nullptr);
    } else {
        ASSERT_NE(node.prosign, nullptr);
        EXPECT_STREQ(node.prosign, c.prosign);
    }
    EXPECT_EQ(written(node.code), c.code);
}

// The first and the last characters of each kind, the longest, and the
// prosigns, whose codes are no character.
INSTANTIATE_TEST_SUITE_P(
    Table, CodeTreeEnds,
    testing::Values(EndCase{".", 'E', nullptr}, EndCase{"-", 'T', nullptr}, EndCase{".-", 'A', nullptr},
                    EndCase{"--..", 'Z', nullptr}, EndCase{"-----", '0', nullptr}, EndCase{"....-", '4', nullptr},
                    EndCase{".....", '5', nullptr}, EndCase{"..--..", '?', nullptr}, EndCase{"...-..-", '$', nullptr},
                    EndCase{".--.-.", '@', nullptr}, EndCase{"...-.-", 0, "SK"}, EndCase{".-.-.", 0, "AR"},
                    EndCase{"-...-", 0, "BT"}, EndCase{"-.--.", 0, "KN"}, EndCase{"-...-.-", 0, "BK"},
                    EndCase{"........", 0, "HH"}, EndCase{"................", 0, "HH"}));

// No more than the codes of the 43 characters, the prosigns of at most
// seven elements, the error sign's runs and their beginnings are nodes: a reference set built
// from the written codes here, against the tree's nodes.
TEST(CodeTree, HoldsExactlyTheCodesAndTheirBeginnings) {
    std::set<std::string> expected{""};
    std::size_t ends = 0;
    const auto addWithBeginnings = [&expected, &ends](const std::string& code) {
        for (std::size_t length = 1; length <= code.size(); ++length) expected.insert(code.substr(0, length));
        ++ends;
    };
    for (const detail::CodeEntry& entry : detail::CodeList) addWithBeginnings(std::string(entry.code));
    for (const char* prosign : {"...-.-", ".-.-.", "-...-", "-.--.", ".-...", "-.-.-", "...-.", "-...-.-"})
        addWithBeginnings(prosign);
    for (std::size_t dits = 8; dits <= 16; ++dits) addWithBeginnings(std::string(dits, '.'));
    std::set<std::string> found;
    std::size_t foundEnds = 0;
    for (const CodeNode& node : codeTree()) {
        found.insert(written(node.code));
        if (node.ends()) ++foundEnds;
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(codeTree().size(), expected.size());  // no code twice
    EXPECT_EQ(foundEnds, ends);
    // SOS is longer than a character's code, and no error sign of more
    // dits than the tree holds is a node.
    EXPECT_LT(nodeOf("...---..."), 0);
    EXPECT_LT(nodeOf("................."), 0);
}

// Each node is its parent's code and one element more, comes after its
// parent, and ends a character or leads on: the tree has no dead end.
TEST(CodeTree, EveryNodeFollowsFromItsParentAndLeadsSomewhere) {
    const std::vector<CodeNode>& tree = codeTree();
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree[0].code.length, 0);
    EXPECT_EQ(tree[0].parent, -1);
    EXPECT_FALSE(tree[0].ends());
    for (std::size_t v = 1; v < tree.size(); ++v) {
        const CodeNode& node = tree[v];
        ASSERT_GE(node.parent, 0);
        ASSERT_LT(static_cast<std::size_t>(node.parent), v);
        const CodeNode& parent = tree[static_cast<std::size_t>(node.parent)];
        EXPECT_EQ(node.code.length, parent.code.length + 1);
        const int last = static_cast<int>((node.code.dahs >> (node.code.length - 1)) & 1U);
        EXPECT_EQ(parent.child[last], static_cast<int>(v));
        EXPECT_EQ(node.code.dahs & ~(1U << (node.code.length - 1)), parent.code.dahs);
        EXPECT_TRUE(node.ends() || node.continues()) << written(node.code);
        EXPECT_LE(node.code.length, node.code.dahs == 0 ? MaxErrorSignDits : MaxCodeElements);
        if (node.character != 0) {
            EXPECT_EQ(characterOf(node.code), node.character);
        }
    }
}

}  // namespace
}  // namespace plor::decode
