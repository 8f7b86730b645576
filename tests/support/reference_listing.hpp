// A deliberately plain report: one byte at a time, folding and classifying
// by direct comparisons, its own occurrence counts, every number through
// printf. It shares no code with plor's analysis, so the fast listing and the
// summary can be checked against it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace plor::test {

struct ReferenceListing {
    std::string text;                        // head and listing, exactly as the report holds them
    std::array<std::int64_t, 256> counts{};  // occurrences of each folded byte
    std::int64_t slots = 0;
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
    for (char raw : input) {
        int c = static_cast<unsigned char>(raw);
        if (c >= 'a' && c <= 'z') c -= 32;
        bool one = (c >= 'A' && c <= 'Z') || c == '$' || c == '-' || c == '/' || c == '@';
        bool two = (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '?';
        if (!one && !two) continue;
        ++out.counts[static_cast<std::size_t>(c)];
        addSlot(static_cast<char>(c));
        if (two) addSlot('_');
    }
    return out;
}

/// The summary of a listing, from its own counts, with printf's rounding of
/// the minutes.
inline std::string referenceSummary(const ReferenceListing& listing) {
    const std::string required = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?-@$";
    std::string present, absent;
    for (char c : required)
        (listing.counts[static_cast<unsigned char>(c)] > 0 ? present : absent) += std::string(1, c) + " ";
    std::string text = "\n\n";
    if (absent.empty())
        text += "All required characters are contained in this test.\n";
    else
        text += "The following characters are in this test:\n" + present + "\n" +
                "The following characters are not in this test:\n" + absent + "\n";
    char line[128];
    std::snprintf(line, sizeof line, "\nThis test contains %5lld characters\n\n",
                  static_cast<long long>(listing.slots));
    text += line;
    const struct {
        double perMinute;
        const char* wpm;
    } speeds[] = {{25, " 5"}, {65, "13"}, {100, "20"}};
    for (const auto& speed : speeds) {
        std::snprintf(line, sizeof line, "This test lasts %8.2f minutes at %s wpm.\n",
                      static_cast<double>(listing.slots) / speed.perMinute, speed.wpm);
        text += line;
    }
    return text;
}

/// The whole report of `input`.
inline std::string referenceReport(std::string_view input) {
    ReferenceListing listing = referenceListing(input);
    return listing.text + referenceSummary(listing);
}

}  // namespace plor::test
