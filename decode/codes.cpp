// The characters and prosigns by their codes, and the repair of a code that
// is neither.
#include "decode/codes.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "text/morse_code.hpp"
#include "text/prosign.hpp"

namespace plor::decode {
namespace {

// The characters by their codes: the index is a 1 above the code's bits.
struct CodeBook {
    std::array<char, 256> character{};
};

constexpr unsigned codeIndex(int length, unsigned dahs) { return (1U << length) | dahs; }

constexpr CodeBook makeCodeBook() {
    CodeBook book{};
    for (int byte = 0; byte < 256; ++byte) {
        const MorseCode code = morseCode(static_cast<unsigned char>(byte));
        if (code.length == 0) continue;
        book.character[codeIndex(code.length, code.dahs)] = static_cast<char>(byte);
    }
    return book;
}

constexpr CodeBook Book = makeCodeBook();

// The prosigns whose codes are no character, as the letters they are sent
// as; the code is written dots and dahs, first element first.
struct ProsignEntry {
    const char* code;
    const char* letters;
};
constexpr ProsignEntry Prosigns[] = {
    {"...-.-", "SK"}, {".-.-.", "AR"}, {"-...-", "BT"},   {"-.--.", "KN"},    {".-...", "AS"},
    {"-.-.-", "KA"},  {"...-.", "SN"}, {"-...-.-", "BK"}, {"........", "HH"}, {"...---...", "SOS"},
};

bool sameCode(const Code& code, const char* written) {
    int length = 0;
    unsigned dahs = 0;
    for (; written[length] != '\0'; ++length)
        if (written[length] == '-') dahs |= 1U << length;
    return length == code.length && dahs == code.dahs;
}

// The fewest letters whose codes, run together, make `code`: every code
// splits, since E and T are single elements.
std::string splitIntoLetters(const Code& code) {
    const int n = code.length;
    std::vector<int> fewest(static_cast<std::size_t>(n) + 1, n + 1);
    std::vector<int> cut(static_cast<std::size_t>(n) + 1, 0);
    fewest[0] = 0;
    for (int end = 1; end <= n; ++end)
        for (int length = 1; length <= std::min(end, 6); ++length) {
            const int begin = end - length;
            const Code part{length, (code.dahs >> begin) & ((1U << length) - 1)};
            if (characterOf(part) == 0 ||
                fewest[static_cast<std::size_t>(begin)] + 1 >= fewest[static_cast<std::size_t>(end)])
                continue;
            // Letters only: a digit or a mark inside a prosign is not how
            // one is sent.
            const char c = characterOf(part);
            if (c < 'A' || c > 'Z') continue;
            fewest[static_cast<std::size_t>(end)] = fewest[static_cast<std::size_t>(begin)] + 1;
            cut[static_cast<std::size_t>(end)] = begin;
        }
    std::string letters;
    for (int end = n; end > 0; end = cut[static_cast<std::size_t>(end)]) {
        const int begin = cut[static_cast<std::size_t>(end)];
        letters.insert(letters.begin(),
                       characterOf(Code{end - begin, (code.dahs >> begin) & ((1U << (end - begin)) - 1)}));
    }
    return letters;
}

}  // namespace

char characterOf(const Code& code) {
    if (code.length < 1 || code.length > MaxCodeElements) return 0;
    return Book.character[codeIndex(code.length, code.dahs)];
}

const char* prosignOf(const Code& code) {
    for (const ProsignEntry& entry : Prosigns)
        if (sameCode(code, entry.code)) return entry.letters;
    return nullptr;
}

const std::vector<CodeNode>& codeTree() {
    static const std::vector<CodeNode> tree = [] {
        std::vector<CodeNode> nodes(1);
        // The node of `code`, added with the nodes on the way to it.
        const auto add = [&nodes](const Code& code) {
            int at = 0;
            for (int e = 0; e < code.length; ++e) {
                const int kind = static_cast<int>((code.dahs >> e) & 1U);
                if (nodes[static_cast<std::size_t>(at)].child[kind] < 0) {
                    CodeNode node;
                    node.parent = at;
                    node.code = Code{e + 1, code.dahs & ((1U << (e + 1)) - 1)};
                    nodes.push_back(node);
                    nodes[static_cast<std::size_t>(at)].child[kind] = static_cast<int>(nodes.size() - 1);
                }
                at = nodes[static_cast<std::size_t>(at)].child[kind];
            }
            return static_cast<std::size_t>(at);
        };
        for (int byte = 0; byte < 256; ++byte) {
            const MorseCode code = morseCode(static_cast<unsigned char>(byte));
            if (code.length > 0) nodes[add(Code{code.length, code.dahs})].character = static_cast<char>(byte);
        }
        for (const ProsignEntry& entry : Prosigns) {
            Code code;
            for (; entry.code[code.length] != '\0'; ++code.length)
                if (entry.code[code.length] == '-') code.dahs |= 1U << code.length;
            if (code.length <= MaxCodeElements && characterOf(code) == 0) nodes[add(code)].prosign = entry.letters;
        }
        // The error sign is eight dits or more, as many as the sender keys.
        for (int dits = ErrorSignDits; dits <= MaxErrorSignDits; ++dits)
            nodes[add(Code{dits, 0})].prosign = ErrorSignLetters;
        return nodes;
    }();
    return tree;
}

// The text of a code: its character, its prosign, or the letters it runs
// together in brackets (several bracketed groups when there are more than
// a prosign holds).
std::string textOf(const Code& code, bool& repaired) {
    if (char c = characterOf(code)) return std::string(1, c);
    if (const char* letters = prosignOf(code)) return bracketedProsign(letters);
    repaired = true;
    const std::string letters = splitIntoLetters(code);
    std::string text;
    for (std::size_t at = 0; at < letters.size(); at += MaxProsignLetters) {
        const std::string part = letters.substr(at, MaxProsignLetters);
        text += part.size() == 1 ? part : bracketedProsign(part);
    }
    return text;
}

}  // namespace plor::decode
