// The prosigns of a candidate's copy. A candidate writes BT as `=` or `-`,
// AR as `+`, KN as `(` (text/prosign.hpp lists every form); written as its
// letters, bracketed or not, a prosign is read as those letters already, as
// the listing counts a test's `<BT>`. The other forms, signs, are read as
// the prosign's letters where they stand for it, and as written elsewhere (a
// `-` that stands for a hyphen sent, a `(` of a bracket).
//
// Where a sign stands for its prosign is told by what surrounds it: the
// ContextCharacters sent characters before it in the copy, or those after
// it, are those before or after the prosign, or its letters, somewhere in
// the test. A copy is aligned once with the signs read so; a sign whose
// letters the alignment does not take as copied right is read as written
// after all, and the copy aligned again. So each written form of a sent
// prosign is that prosign, and a prosign written where its letters were
// sent, or its letters where it was sent, is no error; and a copy that has
// nothing to do with the test, whose signs stand nowhere the test's
// prosigns do, is aligned once, as long as ever.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "grade/alignment.hpp"
#include "grade/candidate_page.hpp"
#include "grade/grading.hpp"
#include "text/prosign.hpp"
#include "text/sent_text.hpp"

namespace plor::grade {

/// The sent characters each side of a sign that tell where it stands: six,
/// so that a copy unrelated to the test, with thousands of hyphens, has next
/// to none that stand where the test has a BT by chance (one in 43^6 for
/// each pair).
inline constexpr std::size_t ContextCharacters = 6;

/// A sign of a prosign in a copy's text.
struct WrittenProsign {
    std::size_t at = 0;       // its first byte in the text
    std::size_t size = 0;     // its bytes
    std::size_t prosign = 0;  // its prosign, in ProsignsWritten
    std::size_t first = 0;    // its first sent character in the copy as read
    bool asProsign = false;   // read as the prosign's letters, or as written
};

/// The signs in `text`: the forms of every prosign other than its letters.
[[nodiscard]] std::vector<WrittenProsign> findWrittenProsigns(std::string_view text);

/// `text` as sent characters, each of `forms` read as its prosign's letters
/// where it is asProsign, as written elsewhere; each form's `first` is set.
[[nodiscard]] SentText readWithProsigns(std::string_view text, std::vector<WrittenProsign>& forms);

/// Sets asProsign for each of `forms` of `text` not read so yet that stands
/// where `test` has its prosign or its letters; `copy` is `text` read with
/// `forms` as they are. Whether any was set.
bool readWhereSent(const SentText& test, std::string_view text, const SentText& copy,
                   std::vector<WrittenProsign>& forms);

/// Grades the page's copy against `test`, its prosigns read as above, and
/// sets the page's copy to the one graded.
[[nodiscard]] Grading gradePage(const SentText& test, CandidatePage& page, AlignmentProgress* progress = nullptr);

}  // namespace plor::grade
