// What --decode and a sending test read: audio or a key-event log, told
// apart by their first bytes (sniffInput, the one place that tells them).
//
// Audio is read in blocks, never whole and never mapped: WAV by plor's own
// reader (wave_reader), every other format through libsndfile where the
// build has it (sound_file), each as a SampleSource of mono 16-bit
// samples (frame_mixer chooses the channels and lifts quiet fine samples).
//
// A key log is text, a line an event: `down MS` and `up MS` give the times
// at which the key went down and up, in milliseconds from any start;
// `MARK,MS` and `SPACE,MS` give the lengths of the key's states in turn.
// One log keeps to one of the two forms. Blank lines and lines starting
// with `#` are skipped, a UTF-8 byte-order mark is passed over, words are
// read in any case, and the times are decimals. A key log skips the
// audio's front end: its timeline is read as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "decode/byte_source.hpp"
#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"
#include "decode/sample_source.hpp"

namespace plor::decode {

/// The most samples (after the channels are mixed) that are held for a
/// decoding of the whole: about six and a half hours at 22050 Hz.
inline constexpr std::uint64_t MaxSamples = std::uint64_t{1} << 29;
/// The least sample rate: below it no tone of the searched band is held.
inline constexpr int MinDecodedSampleRate = 4000;
/// The most a key log's times may run to: past it, a time is a mistake.
inline constexpr int MaxKeyLogDays = 100;
inline constexpr double MaxKeyLogMilliseconds = MaxKeyLogDays * 24 * 3600 * 1000.0;
/// The most bytes of a key log.
inline constexpr std::uint64_t MaxKeyLogBytes = std::uint64_t{64} << 20;

enum class InputKind { Audio, KeyLog, Text };

/// How many first bytes sniffInput looks at, at most.
inline constexpr std::size_t SniffBytes = 16 * 1024;

/// What the first bytes of an input are: audio by a container's signature
/// (RIFF WAVE, AIFF, CAF, FLAC, Ogg, an MP3 with its ID3 tag or frame
/// sync), a key log by its first line that holds anything, past a byte-
/// order mark, blank lines and `#` comments, being a key event; else text.
[[nodiscard]] InputKind sniffInput(Bytes head);

enum class InputProblem {
    None,
    NotAudio,       // neither audio that can be read nor a key log
    BadKeyLog,      // a key log with a line that is refused (keyLogFault)
    TooLong,        // more than MaxSamples, or a key log past MaxKeyLogBytes
    RateTooLow,     // a sample rate below MinDecodedSampleRate
    NoAudioReader,  // audio other than WAV, and libsndfile could not be loaded
    AudioNotBuilt,  // audio other than WAV, in a build without libsndfile
    ReadFailed,     // an I/O error while the input was read
};

/// Why a key log's line is refused.
enum class KeyLogFault {
    NoEvent,        // not one of the four events
    MixedForms,     // down/up in a log of MARK/SPACE, or the other way
    DownWithoutUp,  // a second `down` with no `up` between
    UpWithoutDown,  // a second `up` with no `down` between
    OutOfOrder,     // a time before the one above it
    TooLate,        // a time past MaxKeyLogMilliseconds
};

struct DecodeInput {
    InputProblem problem = InputProblem::None;
    bool keyLog = false;
    /// The line of a key log that is refused, counted from 1, and why.
    std::size_t badLine = 0;
    KeyLogFault keyLogFault = KeyLogFault::NoEvent;
    Audio audio;
    std::vector<KeySpan> timeline;  // of a key log
    /// Of audio that ended before its header said it would.
    std::optional<Shortfall> shortfall;
};

/// Reads a key log into its timeline.
[[nodiscard]] DecodeInput readKeyLog(Bytes bytes);

/// An input opened and not yet read: a key log is read whole into `input`;
/// audio's samples are left in `samples`, to be read block by block (its
/// shortfall() told after the end), from `bytes`, which it reads.
struct OpenedInput {
    DecodeInput input;  // its problem, or a key log
    std::unique_ptr<ByteSource> bytes;
    std::unique_ptr<SampleSource> samples;  // of audio without a problem
    /// The samples a WAV's header gives, as far as its bytes hold them.
    std::optional<std::uint64_t> expectedSamples;
};

/// Opens the input in `file` (from where it stands; a pipe is read as it
/// comes), whichever kind it is; `file` stays the caller's to close.
[[nodiscard]] OpenedInput openDecodeInput(std::FILE* file);

/// Reads the input from `file` whole: openDecodeInput and takeSamples.
[[nodiscard]] DecodeInput readDecodeInput(std::FILE* file);
/// Reads the input held in `bytes`.
[[nodiscard]] DecodeInput readDecodeInput(Bytes bytes);

/// Takes every sample of `source` into `input.audio`, room for `expected`
/// of them made at once; TooLong past MaxSamples, ReadFailed on an I/O
/// error. The one place where a decoding of the whole meets the sources
/// read block by block.
void takeSamples(SampleSource& source, DecodeInput& input, std::optional<std::uint64_t> expected = std::nullopt);

/// The whole decoding of what was read.
[[nodiscard]] Decoding decodeInput(const DecodeInput& input, std::optional<int> toneHz);

/// The whole decoding of an opened input, its audio read block by block to
/// its end, so that the samples are never held whole. A read that fails
/// sets `opened.input.problem` to ReadFailed; audio that ends before its
/// header said sets its shortfall.
[[nodiscard]] Decoding decodeOpened(OpenedInput& opened, std::optional<int> toneHz);

/// True when this build reads audio through libsndfile.
bool audioLibraryBuilt();

}  // namespace plor::decode
