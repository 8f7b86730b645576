// The recording's steps.
#include "app/record_job.hpp"

#include <string>

namespace plor {
namespace {

// The recording keeps a text only up to the most characters it records,
// and counts its unsent characters unless the notes tell them.
struct RecordKeeper {
    // Borrowed, not owned: both members point into the RecordJob that prepare is running for, so a
    // keeper must not outlive that call.
    SentText& sent;
    UnsentNotes* unsent;
    // The count sees the bytes whether or not the text still takes them, and only the text's
    // answer goes back to the reader.
    bool add(const unsigned char* bytes, std::size_t size) {
        if (unsent != nullptr) unsent->see(bytes, size);
        return sent.add(bytes, size);
    }
};

}  // namespace

// The format is settled once, from the record settings and the output, so the checks, the encoding
// and the messages all speak of the same one.
RecordJob::RecordJob(const Command& command, status::StatusStream& status)
    : JobSteps(command, status), format_(record::chosenFormat(command.record, command.output)) {}

// The options are checked before the input is opened, so a bad one is told without touching the
// input. An empty result means go on; otherwise it holds what status_ returned.
Failed RecordJob::open(Inputs& inputs) {
    if (!record::encoderLoads(format_))
        return status_.tellFormatUnavailable(record::formatTitle(format_), record::formatBuilt(format_));
    const record::RecordSettings& settings = command_.record;
    const std::string title = record::formatTitle(format_);
    if (settings.bitrateKbps && !record::formatIsLossy(format_))
        return status_.tellOptionError(
            ("'--bitrate' is for the lossy formats, Ogg Vorbis, Opus and MP3: " + title + " takes none").c_str());
    // A rate the format cannot hold is refused, never resampled unsaid.
    const int rate = record::recordingRate(settings, format_);
    if (!record::formatHoldsRate(format_, rate))
        return status_.tellOptionError(("invalid value '" + std::to_string(rate) + "' for option '--rate' with " +
                                        title + ": HZ is " + record::ratesOfFormat(format_))
                                           .c_str());
    // Kept for both write and tell, so that the closing message describes the encoding the
    // recording was made with.
    encoding_ = record::chooseEncoding(format_, settings);
    input_ = inputs.open(command_.input, status::OpenInput);
    if (input_ == nullptr)
        return status_.tellFailure(status::OpenInput, command_.input, status::whyNotOpened(inputs.error()));
    return std::nullopt;
}

Failed RecordJob::prepare() {
    // A null pointer turns the counting off when the notes are asked for; tell tests the same
    // option before it uses unsent_, and the two must agree.
    RecordKeeper keep{sent_, command_.unsent ? nullptr : &unsent_};
    const TextEnd end = readWhole(input_, command_.input, command_.unsent, keep, noted_);
    if (end == TextEnd::ReadFailed) return tellReadFailure();
    if (end == TextEnd::TooLarge)
        return status_.tellFailure(status::RecordInput, command_.input, status::TooLargeToHold);
    // The limits are checked on the whole text, so this has to follow the reading; write does not
    // check them again.
    switch (record::checkRecording(sent_, command_.record, format_)) {
        case record::RecordCheck::Fits: return std::nullopt;
        case record::RecordCheck::PastWaveLimit:
            return status_.tellFailure(status::RecordInput, command_.input, status::PastWaveLimit);
        case record::RecordCheck::TooManyCharacters:
            return status_.tellFailure(status::RecordInput, command_.input, status::TooManyToRecord);
    }
    // A result without a case above ends here and passes as fitting, so a new RecordCheck value
    // needs its own case.
    return std::nullopt;
}

// Needs the encoding_ that open chose and the sent_ that prepare filled.
WriteEnd RecordJob::write(OutputStream& out) {
    const record::AudioTags tags{record::titleOfText(command_.input), commentOfSettings(command_.record)};
    return record::writeRecording(sent_, command_.record, encoding_, tags, out) ? WriteEnd::Written
                                                                                : WriteEnd::OutputFailed;
}

int RecordJob::tellReadFailure() { return status_.tellFailure(status::ReadInput, command_.input); }

// Failed notes do not stop prepare: noted_ carries the failure to here, where it becomes the
// result and no count or length is told.
int RecordJob::tell() {
    if (!noted_) return status_.tellFailure(status::WriteNotes);
    if (!command_.unsent) {
        // Counting alone writes nothing that could fail.
        static_cast<void>(unsent_.finish());
        status_.tellUnsentCount(unsent_.count(), command_.input);
    }
    const record::Speed speed = command_.record.speed;
    return status_.tellRecordingLength(record::sendingMinutesText(sent_, command_.record), speed.overall,
                                       speed.character, record::describeEncoding(encoding_));
}

}  // namespace plor
