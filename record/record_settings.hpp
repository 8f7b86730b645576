// The settings of a recording (the speeds, the tone, the sample rate, the
// rise of the keying, the container and its bit rate) with their ranges, and the checks of the values the
// user gives for them.
//
// The command line owns the options and their messages; it calls these
// checks so that what counts as a valid value is decided in one place.
#pragma once

#include <optional>
#include <string_view>

#include "record/audio_format.hpp"
#include "record/band_conditions.hpp"
#include "text/morse_timing.hpp"

namespace plor::record {

/// Speeds in words per minute: `overall` is the speed of the whole text, by
/// the gaps between characters and words; `character` the speed at which each
/// character is made. They are equal for standard timing; a character speed
/// above the overall one gives Farnsworth timing.
struct Speed {
    int overall = 0;
    int character = 0;
};

inline constexpr int MinWpm = 1;
inline constexpr int MaxWpm = 60;
/// The character speed for the slower tests when none is given: the overall
/// speed is used instead when it is higher (text/morse_timing.hpp).
using plor::DefaultCharacterWpm;

inline constexpr int MinToneHz = 200;
inline constexpr int MaxToneHz = 3000;
inline constexpr int DefaultToneHz = 750;

inline constexpr int MinSampleRate = 8000;
inline constexpr int MaxSampleRate = 96000;
/// The rate of every format but MP3, whose own is in the table of formats.
inline constexpr int DefaultSampleRate = 22050;

/// The bit rate of a lossy format, in kbit/s: MP3's range, which Opus
/// holds too; Ogg Vorbis takes the quality nearest to it.
inline constexpr int MinBitrateKbps = 8;
inline constexpr int MaxBitrateKbps = 320;

/// The rise and the fall of each element, in milliseconds; 0 is hard keying.
inline constexpr int MinRiseMs = 0;
inline constexpr int MaxRiseMs = 20;
inline constexpr int DefaultRiseMs = 5;

struct RecordSettings {
    Speed speed{DefaultCharacterWpm, DefaultCharacterWpm};
    int toneHz = DefaultToneHz;
    int sampleRate = DefaultSampleRate;
    /// True when the user gave the rate: otherwise the format's own is
    /// used (defaultSampleRate).
    bool sampleRateGiven = false;
    int riseMs = DefaultRiseMs;
    /// The container --format asked for; without it, OUTPUT's extension
    /// decides (see formatOfOutput).
    std::optional<AudioFormat> format;
    BandConditions band;  // none by default
    /// The bit rate the user gave for a lossy format; without it, the
    /// format's own.
    std::optional<int> bitrateKbps;
};

/// Reads a SPEED value, `S` or `S/C`, whole numbers with
/// MinWpm <= S <= C <= MaxWpm. Without `/C` the character speed is
/// DefaultCharacterWpm or S, whichever is higher. Empty for anything else:
/// signs, spaces, a missing number, C below S, a value out of range.
std::optional<Speed> parseSpeed(std::string_view text);

}  // namespace plor::record
