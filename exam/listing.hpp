// The report head and the slot listing of an exam text: the text echoed,
// folded to capitals, in numbered rows of 25 slots, while the counted
// characters it holds are noted. This is all the run sequence needs; how the listing is made is in
// slot_listing.hpp and the files it names.
#pragma once

#include "text/alphabet.hpp"
#include "text/output_stream.hpp"
#include "exam/slot_kernel.hpp"
#include "text/text_reader.hpp"

namespace plor {
class UnsentNotes;
}

namespace plor::exam {

enum class ListingEnd { TextEnded, ReadFailed };

struct ListingResult {
    TallyTable tallies;   // one for every counted character the text holds, else zero
    SlotCount slots = 0;  // the length of the test
    ListingEnd end = ListingEnd::TextEnded;
};

/// The fastest kernel the processor runs: wide, vector, else portable.
SlotKernel fastestSlotKernel();

/// Writes the report head, then reads `text` to its end and lists it with
/// `kernel` (the portable one where the vector kernel cannot run). A read
/// error stops the listing and is returned, so that a cut-short text is never
/// reported as complete. Reading also stops once the report can no longer be
/// written. With `notes`, every block read is also shown to them.
[[nodiscard]] ListingResult writeListing(TextReader& text, OutputStream& report, UnsentNotes* notes = nullptr,
                                         SlotKernel kernel = fastestSlotKernel());

}  // namespace plor::exam
