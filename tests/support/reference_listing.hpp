// A deliberately plain listing: one byte at a time, folding and classifying
// by direct comparisons, every row prefix through printf. It shares no code
// with plor's listing, so the fast listing can be checked against it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "exam/alphabet.hpp"

namespace plor::test {

struct ReferenceListing {
    std::string text;  // head and listing, exactly as the report holds them
    TallyTable tallies;
    SlotCount slots = 0;
};

inline ReferenceListing referenceListing(std::string_view input) {
    ReferenceListing out;
    char prefix[32];
    auto appendPrefix = [&] {
        std::snprintf(prefix, sizeof prefix, "%5lld ", static_cast<long long>(out.slots));
        out.text += prefix;
    };
    auto addSlot = [&](char c) {
        out.text += c;
        ++out.slots;
        if (out.slots % 25 == 0) {
            out.text += '\n';
            appendPrefix();
        }
    };

    out.text += "- ORSENTIK ver 2.0,  04/15/89 -\n";
    out.text += "\n";
    out.text += "      ....5...10...15...20...25\n";
    appendPrefix();
    out.tallies.clear();
    for (char raw : input) {
        int c = static_cast<unsigned char>(raw);
        if (c >= 'a' && c <= 'z') c -= 32;
        bool one = (c >= 'A' && c <= 'Z') || c == '$' || c == '-' || c == '/' || c == '@';
        bool two = (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '?';
        if (!one && !two) continue;
        out.tallies.add(static_cast<unsigned char>(c));
        addSlot(static_cast<char>(c));
        if (two) addSlot('_');
    }
    return out;
}

}  // namespace plor::test
