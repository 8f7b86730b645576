// The report's steps.
#include "app/report_job.hpp"

#include "exam/listing.hpp"
#include "exam/summary.hpp"

namespace plor {

Failed ReportJob::open(Inputs& inputs) {
    input_ = inputs.open(command_.input);
    if (input_ == nullptr) return status_.tellFailure(status::OpenInput, command_.input);
    return std::nullopt;
}

WriteEnd ReportJob::write(OutputStream& out) {
    std::optional<UnsentNotes> notes;
    if (command_.unsent) notes.emplace(stderr, command_.input);
    TextReader text(input_);
    const ListingResult listing = writeListing(text, out, notes ? &*notes : nullptr);
    noted_ = !notes || notes->finish();
    if (listing.end == ListingEnd::ReadFailed) return WriteEnd::ReadFailed;
    writeSummary(listing.tallies, listing.slots, out);
    return WriteEnd::Written;
}

int ReportJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

int ReportJob::tell() {
    const int exitStatus = status_.tellNormalEnd();
    return noted_ ? exitStatus : status::Failure;
}

}  // namespace plor
