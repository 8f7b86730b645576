// Runs the exam analysis on a text held in memory and returns what it wrote,
// so that a test can compare whole reports.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exam/listing.hpp"
#include "exam/slot_listing.hpp"
#include "exam/summary.hpp"
#include "support/captured_text.hpp"
#include "text/alphabet.hpp"
#include "text/output_stream.hpp"

namespace plor::test {

struct Analysis {
    std::string report;
    TallyTable tallies;
    SlotCount slots = 0;
    exam::ListingEnd end = exam::ListingEnd::TextEnded;
};

/// The head and listing of `text` as plor writes them, and, when
/// `withSummary`, the summary after them.
inline Analysis analyse(std::string_view text, bool withSummary = true) {
    Analysis result;
    CapturedText out;
    std::FILE* input = inputHolding(text);
    {
        OutputStream report(out.file());
        TextReader reader(input);
        exam::ListingResult listing = exam::writeListing(reader, report);
        result.tallies = listing.tallies;
        result.slots = listing.slots;
        result.end = listing.end;
        if (withSummary) exam::writeSummary(result.tallies, result.slots, report);
        if (!report.flush()) std::abort();
    }
    std::fclose(input);
    result.report = out.text();
    return result;
}

/// The summary alone, as writeSummary writes it for these tallies.
inline std::string summaryText(const TallyTable& tallies, SlotCount slots) {
    CapturedText out;
    {
        OutputStream report(out.file());
        exam::writeSummary(tallies, slots, report);
        if (!report.flush()) std::abort();
    }
    return out.text();
}

struct PieceListing {
    std::string text;  // head and listing
    TallyTable tallies;
    SlotCount slots = 0;
};

/// The head and listing of `text` as SlotListing writes it with `kernel`,
/// the text fed in pieces whose sizes `nextPiece()` chooses.
template <class NextPiece>
PieceListing listInPieces(std::string_view text, exam::SlotKernel kernel, NextPiece nextPiece) {
    PieceListing result;
    CapturedText out;
    {
        OutputStream report(out.file());
        exam::SlotListing listing(report, kernel);
        listing.writeHead();
        auto bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (std::size_t at = 0; at < text.size();) {
            std::size_t size = std::min<std::size_t>(nextPiece(), text.size() - at);
            listing.list(bytes + at, size);
            at += size;
        }
        result.tallies = listing.tallies();
        result.slots = listing.slots();
        if (!report.flush()) std::abort();
    }
    result.text = out.text();
    return result;
}

}  // namespace plor::test
