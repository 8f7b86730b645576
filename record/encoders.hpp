// The writers of the formats behind one interface, and the table of formats
// that holds them. Each encoded format's writer is a file of its own, built
// only with its library; the table (audio_format.cpp) names the writers the
// build holds. What each writer promises is writeAudioFile's
// (audio_file.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/audio_file.hpp"
#include "base/shared_library.hpp"

namespace plor::record {

/// A format's writer.
struct Encoder {
    /// True when the format's libraries could be loaded and hold every
    /// function the writer calls; they are tried once, at the first call.
    bool (*loads)();
    /// Settles what the format's own library decides of `encoding` (the
    /// Vorbis quality for a bit rate), or null when nothing is left to it.
    /// Called only when loads() is true.
    void (*settle)(Encoding& encoding, const RecordSettings& settings);
    bool (*write)(SampleSource& samples, const Encoding& encoding, const AudioTags& tags, OutputStream& out);
};

extern const Encoder WaveEncoder;
extern const Encoder FlacEncoder;
extern const Encoder VorbisEncoder;
extern const Encoder OpusEncoder;
extern const Encoder Mp3Encoder;

/// A format, as the user names it and as plor writes it: one row of the
/// table of formats.
struct FormatHandler {
    AudioFormat format;
    const char* title;
    /// Its extensions, the first its name: what --format and OUTPUT's
    /// extension take.
    const char* names[3];
    /// The library that encodes it, for messages; null for WAV.
    const char* library;
    /// It loses detail to save space, and takes --bitrate.
    bool lossy;
    /// The rate it is made at unless --rate is given; 0 for the rate of
    /// the settings (DefaultSampleRate unless given).
    int ownRate;
    /// The bit rate it is made at unless --bitrate is given; 0 when a
    /// quality decides instead, or it is lossless.
    int defaultKilobits;
    /// Ogg Vorbis's quality unless --bitrate is given, in tenths.
    int defaultQualityTenths;
    /// The factor on its samples; below 1 leaves headroom for a lossy
    /// decoder's overshoot.
    double gain;
    /// The rates it holds, ending at 0; null when it holds any.
    const int* rates;
    /// Its writer; null when the build was made without its library.
    const Encoder* encoder;
};

const FormatHandler& formatHandler(AudioFormat format);

/// The code point of the UTF-8 sequence at `at` of `bytes`, and its length
/// in `length`; U+FFFD and a length of 1 for a byte that begins no valid
/// sequence.
std::uint32_t decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length);

/// Samples read at a time by the encoders: a fifth of a second or less.
inline constexpr std::size_t EncoderBlockSamples = 4096;

}  // namespace plor::record
