// The codes of a decoding: the character or prosign a code of dits and
// dahs is, and the repair of a code that is none (letters run together).
#pragma once

#include <string>
#include <vector>

namespace plor::decode {

/// A code is at most this many elements; a character with more is letters
/// run together.
constexpr int MaxCodeElements = 7;

/// A code as keyed: `length` elements, element i a dah when bit i of
/// `dahs` is set.
struct Code {
    int length = 0;
    unsigned dahs = 0;
};

/// The character of `code`, or 0 when it is none.
[[nodiscard]] char characterOf(const Code& code);

/// The letters of the prosign `code` is (as "SK"), or null.
[[nodiscard]] const char* prosignOf(const Code& code);

/// The text of a code: its character, its prosign in brackets, or the
/// fewest letters it runs together, bracketed, with `repaired` set.
[[nodiscard]] std::string textOf(const Code& code, bool& repaired);

/// The most dits of an error sign the tree of codes holds; the reader
/// takes a longer run of elements for one too.
constexpr int MaxErrorSignDits = 16;

/// One node of the tree of codes: the code of the elements on the way from
/// the root (the empty code, node 0) to it. A node is in the tree when it
/// is a character, a prosign of at most MaxCodeElements elements, an error
/// sign (eight dits up to MaxErrorSignDits, as "HH"), or on the way to one.
struct CodeNode {
    /// The node one dit (0) or one dah (1) further, or -1.
    int child[2] = {-1, -1};
    int parent = -1;
    Code code;
    /// What the node's code is when the character ends there: a character
    /// (its byte), a prosign (its letters, `character` 0), or nothing.
    char character = 0;
    const char* prosign = nullptr;

    bool ends() const { return character != 0 || prosign != nullptr; }
    bool continues() const { return child[0] >= 0 || child[1] >= 0; }
};

/// The tree of codes, root first, each node after its parent.
[[nodiscard]] const std::vector<CodeNode>& codeTree();

}  // namespace plor::decode
