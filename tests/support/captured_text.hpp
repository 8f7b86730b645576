// Streams that a test reads back: a stream that collects what is written to
// it, a file that holds a text to read, the notes on unsent characters fed
// in pieces, and where two long texts first differ.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/unsent_notes.hpp"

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
    for (std::size_t at = 0; at < text.size(); at += piece) notes.see(bytes + at, std::min(piece, text.size() - at));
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
    return "first difference at byte " + std::to_string(at) + " of " + std::to_string(expected.size()) +
           " expected / " + std::to_string(actual.size()) + " actual: expected " + around(expected) + ", got " +
           around(actual);
}

}  // namespace plor::test
