// Notes on the characters of a text that the test does not send, in the
// form compilers use, so that an editor can jump to each:
//
//   practice.txt:3:14: "(" is not sent
//
// Lines count from 1 at each line feed; columns count characters from 1, a
// valid UTF-8 sequence being one character, shown as itself, and any other
// byte one character, shown as \xNN. Controls and format characters are
// shown escaped, as are the name's (text/shown_text.hpp). Whitespace and the
// counted characters, small letters included, give no note, and neither do
// the brackets of a prosign such as <SK>, which are markup: the sent text
// (text/sent_text.hpp) keys its letters as one character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/prosign.hpp"

namespace plor {

class UnsentNotes {
public:
    /// At most this many notes; then one line tells how many more there were.
    static constexpr std::uint64_t MaxNotes = 100;

    /// Notes on the text named `name` go to `out`, which stays the caller's.
    /// With a null `out` nothing is written: the unsent characters are only
    /// counted.
    UnsentNotes(std::FILE* out, const char* name);

    /// Characters, each one whole UTF-8 sequence, that the reader of this
    /// text takes for sent ones (a copy's written zeros): they get no note.
    /// The array stays the caller's and must outlive the notes.
    void takeAsSent(const std::string_view* characters, std::size_t count) {
        takenAsSent_ = characters;
        takenAsSentCount_ = count;
    }

    /// Looks at the next piece of the text.
    void see(const unsigned char* bytes, std::size_t size);

    /// Ends the text: a sequence cut short by its end is noted byte by byte,
    /// and the count of notes not shown is written. False when a note could
    /// not be written.
    [[nodiscard]] bool finish();

    /// The unsent characters seen, noted or not; after finish(), all of them.
    std::uint64_t count() const { return notes_; }

private:
    void countOnly(const unsigned char* bytes, std::size_t size);
    /// Takes `b` into a prosign being read; false when `b` is to be seen
    /// as usual.
    bool takeIntoProsign(unsigned char b);
    void seeByte(unsigned char b);
    void note(std::uint64_t column, const unsigned char* character, std::size_t size);
    void noteCutShortSequence();
    bool isTakenAsSent(const unsigned char* character, std::size_t size) const;

    std::FILE* out_;
    std::string name_;  // as shown
    std::uint64_t line_ = 1;
    std::uint64_t column_ = 0;  // of the last character seen
    std::uint64_t notes_ = 0;   // every unsent character, shown or not
    unsigned char sequence_[4] = {};
    std::size_t sequenceSize_ = 0;    // bytes of a UTF-8 sequence seen so far
    std::size_t sequenceLength_ = 0;  // bytes the sequence will have
    bool failed_ = false;
    // A `<` that may open a prosign: its note waits, at its column, until
    // the letters after it and a `>` show it to be markup, or anything else
    // shows it to be a character of the text.
    ProsignRule prosign_;
    std::uint64_t bracketColumn_ = 0;
    const std::string_view* takenAsSent_ = nullptr;
    std::size_t takenAsSentCount_ = 0;
};

}  // namespace plor
