// libFuzzer target: the notes on unsent characters of any bytes, fed in
// pieces whose size the input chooses, must be those of the whole text fed at
// once; every line must be a note in the editors' form or the closing count;
// a note's place must follow the one before it; at most 100 notes are shown;
// and nothing shown is a raw control byte that a terminal would obey. Any
// breach aborts, so the fuzzer reports it as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/captured_text.hpp"
#include "text/unsent_notes.hpp"

using namespace plor;

namespace {

std::string notesOn(const std::string& text, std::size_t piece) {
    test::NotesCapture notes = test::notesInPieces(text, piece);
    if (!notes.finished) {
        std::fprintf(stderr, "the notes could not be written to memory\n");
        std::abort();
    }
    return notes.text;
}

[[noreturn]] void fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", what, line.c_str());
    std::abort();
}

// Checks one line and returns its place as line * 2^32 + column.
std::uint64_t checkNote(const std::string& line) {
    unsigned long long row = 0, column = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "t.txt:%llu:%llu: \"%n", &row, &column, &used) != 2 || used == 0)
        fail("not a note", line);
    const std::string tail = "\" is not sent";
    if (line.size() < static_cast<std::size_t>(used) + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        fail("a note without its ending", line);
    if (row == 0 || column == 0) fail("places count from 1", line);
    for (std::size_t at = static_cast<std::size_t>(used); at < line.size() - tail.size(); ++at) {
        auto byte = static_cast<unsigned char>(line[at]);
        if (byte < 0x20 || byte == 0x7F) fail("a raw control byte shown", line);
    }
    return (std::uint64_t{row} << 32) | column;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t piece = 1 + (size >= 1 ? std::size_t{data[0]} % 17 : 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string whole = notesOn(text, text.size() + 1);
    if (notesOn(text, piece) != whole) fail("pieces give other notes", whole);

    std::uint64_t last = 0, notes = 0;
    std::size_t start = 0;
    while (start < whole.size()) {
        std::size_t end = whole.find('\n', start);
        if (end == std::string::npos) fail("a line without its end", whole.substr(start));
        const std::string line = whole.substr(start, end - start);
        start = end + 1;
        if (line.rfind("t.txt: ", 0) == 0 && start == whole.size()) {
            if (notes != UnsentNotes::MaxNotes) fail("a count before the notes were 100", line);
            continue;
        }
        const std::uint64_t place = checkNote(line);
        if (place <= last) fail("a note out of order", line);
        last = place;
        if (++notes > UnsentNotes::MaxNotes) fail("more than 100 notes", line);
    }
    return 0;
}
