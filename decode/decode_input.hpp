// What --decode reads: audio (through libsndfile where the build has it:
// WAV, FLAC, Ogg Vorbis, Opus and MP3; a small reader of PCM WAV where it
// has not) or a key-event log, told apart by their first bytes.
//
// A key log is text, a line an event: `down MS` and `up MS` give the times
// at which the key went down and up, in milliseconds from any start;
// `MARK,MS` and `SPACE,MS` give the lengths of the key's states in turn.
// Blank lines and lines starting with `#` are skipped, words are read in
// any case, and the times are decimals. A key log skips the audio's front
// end: its timeline is read as it stands.
//
// The input is handed over whole, as bytes in memory (a file mapped there,
// or read into a buffer): nothing here opens or reads a file, and the bytes
// are only looked at, never copied whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"

namespace plor::decode {

/// The most bytes of an input that is decoded: 2 GiB.
inline constexpr std::uint64_t MostInputBytes = std::uint64_t{2} << 30;
/// The most samples (after the channels are mixed) that are decoded: about
/// six and a half hours at 22050 Hz.
inline constexpr std::uint64_t MostSamples = std::uint64_t{1} << 29;
/// The least sample rate: below it no tone of the searched band is held.
inline constexpr int LeastSampleRate = 4000;

/// The bytes of an input, held by the caller for as long as they are read.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    Bytes() = default;
    Bytes(const unsigned char* at, std::size_t count) : data(at), size(count) {}
    // Not explicit: a buffer stands for its bytes wherever they are asked for.
    Bytes(const std::vector<unsigned char>& buffer) : data(buffer.data()), size(buffer.size()) {}
    bool empty() const { return size == 0; }
};

enum class InputProblem {
    None,
    NotAudio,         // neither audio that can be read nor a key log
    BadKeyLog,        // a key log with a line that is no event (badLine)
    TooLong,          // more than MostSamples
    RateTooLow,       // a sample rate below LeastSampleRate
    NoAudioReader,    // audio, but libsndfile could not be loaded
    AudioNotBuilt,    // audio other than PCM WAV, in a build without libsndfile
};

struct DecodeInput {
    InputProblem problem = InputProblem::None;
    bool keyLog = false;
    /// The first line of a key log that is no event, counted from 1.
    std::size_t badLine = 0;
    Audio audio;
    std::vector<KeySpan> timeline;  // of a key log
};

/// True when the bytes begin as a key log does (after blank and comment
/// lines, a word of an event).
[[nodiscard]] bool looksLikeKeyLog(Bytes bytes);

/// Reads a key log into its timeline.
[[nodiscard]] DecodeInput readKeyLog(Bytes bytes);

/// Reads PCM WAV (8, 16, 24 or 32 bits, any channels, mixed to one) by
/// plor's own reader; NotAudio for anything else. A header whose length
/// passes the file's end is read to the end.
[[nodiscard]] DecodeInput readWave(Bytes bytes);

/// Reads the input, whichever kind it is.
[[nodiscard]] DecodeInput readDecodeInput(Bytes bytes);

/// The whole decoding of what was read.
[[nodiscard]] Decoding decodeInput(const DecodeInput& input, std::optional<int> toneHz);

/// True when this build reads audio through libsndfile.
bool audioLibraryBuilt();

}  // namespace plor::decode
