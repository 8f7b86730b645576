// The prosigns of a candidate's copy. A candidate writes BT as `=` or `-`,
// AR as `+`, KN as `(` (text/prosign.hpp lists every form); written as its
// letters, bracketed or not, a prosign is read as those letters already, as
// the listing counts a test's `<BT>`. The other forms are read as the
// prosign where the test sends it: the copy is aligned with each of them
// read as the prosign's letters, and a form whose letters are not all copied
// right there (a `-` that stands for a hyphen sent, a `(` of a bracket) is
// read as written, and the copy aligned again. So each written form of a
// sent prosign is that prosign, and a prosign written where its letters were
// sent, or its letters where it was sent, is no error.
//
// Forms are looked for only where the test sends their prosign: a text that
// sends no BT keeps every `-` a hyphen, and is aligned once.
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

/// A form of a prosign in a copy's text that is not read as its letters.
struct WrittenProsign {
    std::size_t at = 0;        // its first byte in the text
    std::size_t size = 0;      // its bytes
    std::size_t prosign = 0;   // its prosign, in ProsignsWritten
    std::size_t first = 0;     // its first sent character, once read as the prosign
    bool asProsign = true;     // read as the prosign's letters, or as written
};

/// The prosigns that `test` sends, as indices in ProsignsWritten.
[[nodiscard]] std::vector<std::size_t> prosignsSent(const SentText& test);

/// The forms in `text` of the prosigns `sent`, other than their letters.
[[nodiscard]] std::vector<WrittenProsign> findWrittenProsigns(std::string_view text,
                                                              const std::vector<std::size_t>& sent);

/// `text` as sent characters, each form in `forms` read as its prosign's
/// letters where it is asProsign, as written elsewhere; each form's `first`
/// is set.
[[nodiscard]] SentText readWithProsigns(std::string_view text, std::vector<WrittenProsign>& forms);

/// Grades the page's copy against `test`, its prosigns read as above, and
/// sets the page's copy to the one graded.
[[nodiscard]] Grading gradePage(const SentText& test, CandidatePage& page,
                                AlignmentProgress* progress = nullptr);

}  // namespace plor::grade
