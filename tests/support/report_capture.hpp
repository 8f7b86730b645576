// Runs the exam analysis on a text held in memory and returns what it wrote,
// so that a test can compare whole reports.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/alphabet.hpp"
#include "exam/listing.hpp"
#include "exam/slot_listing.hpp"
#include "text/output_stream.hpp"
#include "text/unsent_notes.hpp"
#include "exam/summary.hpp"

namespace plor::test {

/// A stream that collects everything written to it.
class CapturedText {
public:
    CapturedText() : file_(open_memstream(&data_, &size_)) {}
    ~CapturedText() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(data_);
    }
    CapturedText(const CapturedText&) = delete;
    CapturedText& operator=(const CapturedText&) = delete;

    std::FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

/// The notes on unsent characters of `text`, fed in pieces of `piece`
/// bytes, and whether they were all written.
struct NotesCapture {
    std::string text;
    bool finished;
};

inline NotesCapture notesInPieces(std::string_view text, std::size_t piece) {
    CapturedText out;
    UnsentNotes notes(out.file(), "t.txt");
    auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += piece)
        notes.see(bytes + at, std::min(piece, text.size() - at));
    const bool finished = notes.finish();
    return {out.text(), finished};
}

/// A temporary file holding `text`, opened for reading from its start.
inline std::FILE* inputHolding(std::string_view text) {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

struct Analysis {
    std::string report;
    TallyTable tallies;
    SlotCount slots = 0;
    ListingEnd end = ListingEnd::TextEnded;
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
        ListingResult listing = writeListing(reader, report);
        result.tallies = listing.tallies;
        result.slots = listing.slots;
        result.end = listing.end;
        if (withSummary) writeSummary(result.tallies, result.slots, report);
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
        writeSummary(tallies, slots, report);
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
PieceListing listInPieces(std::string_view text, SlotKernel kernel, NextPiece nextPiece) {
    PieceListing result;
    CapturedText out;
    {
        OutputStream report(out.file());
        SlotListing listing(report, kernel);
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

/// A description of the first place where two texts differ, for failure
/// messages on long reports.
inline std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    if (at == expected.size() && at == actual.size()) return "identical";
    auto around = [at](const std::string& s) {
        std::size_t from = at < 20 ? 0 : at - 20;
        return "\"" + s.substr(from, 40) + "\"";
    };
    return "first difference at byte " + std::to_string(at) + " of " +
           std::to_string(expected.size()) + " expected / " + std::to_string(actual.size()) +
           " actual: expected " + around(expected) + ", got " + around(actual);
}

}  // namespace plor::test
