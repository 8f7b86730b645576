// The first half of the decoder: the samples of a window of a recording to
// a key timeline (stream_decoder.hpp reads a recording in such windows).
//
//   pitch     the peak of a spectrum averaged over the window, between
//             200 and 3000 Hz (or near the tone the user gives), refined by
//             the phase the mixed signal turns through;
//   baseband  the samples mixed down at that pitch (quadrature) and summed
//             in blocks of about a millisecond;
//   envelope  a matched filter, its length re-sized to the unit measured
//             in a first reading, and the two levels (key down, key up)
//             learnt locally, so that fading moves them;
//   key       the key's states decided together over the whole recording by
//             a model of their durations (an explicit-duration, semi-Markov
//             Viterbi), whose priors are the dits, dahs and gaps of the
//             first reading: a blip of noise shorter than any element, or a
//             dip inside a dah, costs more than it explains.
//
// A squelch stands before the key: a recording whose spectrum shows no tone
// standing clear of the noise, or whose key-down level does not stand clear
// of its key-up level, holds no Morse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/morse_reader.hpp"

namespace plor::decode {

/// Mono samples at a rate: held in `samples`, or standing where they were
/// read (the 16-bit samples of a mono WAV file, in its mapped bytes), which
/// must then outlive the Audio.
struct Audio {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;
    const std::int16_t* inPlace = nullptr;
    std::size_t inPlaceCount = 0;

    const std::int16_t* data() const { return inPlace != nullptr ? inPlace : samples.data(); }
    std::size_t size() const { return inPlace != nullptr ? inPlaceCount : samples.size(); }
};

/// The tone the pitch is looked for in, unless the user gives one: as low
/// and as high as a recording's tone may be put.
inline constexpr int LowestSearchedHz = 200;
inline constexpr int HighestSearchedHz = 3000;

/// What the key detector found: the timeline, and the tone; an empty
/// timeline when the squelch found no Morse.
struct DetectedKey {
    std::vector<KeySpan> timeline;
    /// What the key's model took each span of the timeline for.
    std::vector<SpanKind> kinds;
    double toneHz = 0;
    /// Another station heard beside the tone (envelope.hpp's Pitch), or 0.
    double otherToneHz = 0;
};

/// How the key's model decides a long recording: in pieces cut at its long
/// gaps, all at once, or in one run over the whole, which the pieces match
/// (the tests hold them to it).
enum class Segmentation { InPieces, Whole };

/// The key timeline of `audio`; `toneHz`, when given, is where the pitch is
/// looked for (within 50 Hz).
[[nodiscard]] DetectedKey detectKey(const Audio& audio, std::optional<int> toneHz,
                                    Segmentation segmentation = Segmentation::InPieces);

/// The whole decoding of `audio`: read as a stream in windows
/// (stream_decoder.hpp), its key timeline read into characters.
[[nodiscard]] Decoding decodeAudio(const Audio& audio, std::optional<int> toneHz);

}  // namespace plor::decode
