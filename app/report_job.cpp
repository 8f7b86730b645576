// The report's steps.
#include "app/report_job.hpp"

#include "exam/listing.hpp"
#include "exam/summary.hpp"

#include <cstdlib>
#include <cstring>

namespace plor {
namespace {

// PLOR_SLOT_KERNEL=portable makes the listing use the portable kernel on any
// processor, so that the tests can run every kernel from outside.
exam::SlotKernel chosenSlotKernel() {
    const char* chosen = std::getenv("PLOR_SLOT_KERNEL");
    if (chosen != nullptr && std::strcmp(chosen, "portable") == 0) return exam::SlotKernel::Portable;
    return exam::fastestSlotKernel();
}

}  // namespace

Failed ReportJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr)
        return status_.tellFailure(status::OpenInput, command_.input, status::whyNotOpened(inputs.error()));
    return std::nullopt;
}

WriteEnd ReportJob::write(OutputStream& out) {
    std::optional<UnsentNotes> notes;
    if (command_.unsent) notes.emplace(stderr, command_.input);
    TextReader text(input_);
    const exam::ListingResult listing = writeListing(text, out, notes ? &*notes : nullptr, chosenSlotKernel());
    noted_ = !notes || notes->finish();
    if (listing.end == exam::ListingEnd::ReadFailed) return WriteEnd::ReadFailed;
    exam::writeSummary(listing.tallies, listing.slots, out);
    return WriteEnd::Written;
}

int ReportJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

int ReportJob::tell() { return tellNormalEnd(); }

}  // namespace plor
