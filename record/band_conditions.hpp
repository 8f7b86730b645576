// The band conditions of a practice recording: noise, fading (QSB), a second
// station close by (QRM), a hand key's uneven timing, and extra space between
// words. All are off unless asked for, and a recording with none of them is
// the clean recording, byte for byte. Those that are random draw from a
// generator seeded by --seed, so that the same command gives the same bytes
// on every run and every system.
//
// As with the other settings of a recording, the command line owns the
// options and their messages and calls the checks below, so that what counts
// as a valid value is decided here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plor::record {

/// The signal-to-noise ratio of --noise, in dB: the tone's power while the
/// key is down over the noise's power in NoiseBandwidthHz around the tone.
inline constexpr int MinNoiseDb = -10;
inline constexpr int MaxNoiseDb = 40;
inline constexpr int NoiseBandwidthHz = 2500;

/// The seed of the generator the random conditions draw from.
inline constexpr std::uint32_t DefaultSeed = 1;
inline constexpr std::uint32_t MaxSeed = 0xFFFFFFFFU;

/// QSB: the signal's amplitude falls by `depthPercent` and comes back once
/// every `periodSeconds`; or, when `random`, it wanders between full
/// strength and that depth, turning about twice a period.
struct Fading {
    int periodSeconds = 0;  // 0: no fading
    int depthPercent = 0;
    bool random = false;
};
inline constexpr int MinFadingSeconds = 1;
inline constexpr int MaxFadingSeconds = 120;
inline constexpr int MinFadingDepthPercent = 1;
inline constexpr int MaxFadingDepthPercent = 100;
inline constexpr int DefaultFadingDepthPercent = 80;

/// QRM: another station `offsetHz` above the tone (below when negative),
/// `levelDb` louder than the signal (quieter when negative).
struct Qrm {
    int offsetHz = 0;  // 0: no second station
    int levelDb = 0;
};
inline constexpr int MinQrmOffsetHz = 20;  // the least distance, either side
inline constexpr int MaxQrmOffsetHz = 1000;
inline constexpr int MinQrmDb = -30;
inline constexpr int MaxQrmDb = 10;
inline constexpr int DefaultQrmDb = -6;

/// The spread of a hand key's timing: the standard deviation of each
/// element's and gap's length in percent of a unit. The largest keeps every
/// element longer than a fifth of a unit (see band_random.hpp's bound).
inline constexpr int MinJitterPercent = 1;
inline constexpr int MaxJitterPercent = 18;

/// Units added to every word gap.
inline constexpr int MinWordSpaceUnits = 1;
inline constexpr int MaxWordSpaceUnits = 50;

/// A fist: how a sender's hand times the code. Lengths are in hundredths
/// (of a dit, of a unit) and shares in percent, so that the same values give
/// the same ticks on every system. A dit lasts 2 W units of the weight W, a
/// dah R dits beyond the dit's extra weight, the gap inside a character
/// 2 (1 - W) units; the gaps between characters and words last C and D
/// steps (a step is the unit at standard timing, longer with Farnsworth
/// spacing), less what the weight added to the mark before them; a
/// character's last element is L percent longer; and each element and gap
/// is off by its own random share of its length, J percent its deviation.
struct Fist {
    int dahHundredths = 300;
    int weightPercent = 50;
    int jitterPercent = 0;
    int characterGapHundredths = 300;
    int wordGapHundredths = 700;
    int lastPercent = 0;
};
inline constexpr int MinDahHundredths = 200;
inline constexpr int MaxDahHundredths = 500;
inline constexpr int MinWeightPercent = 30;
inline constexpr int MaxWeightPercent = 70;
inline constexpr int MaxFistJitterPercent = 25;
inline constexpr int MinCharacterGapHundredths = 200;
inline constexpr int MaxCharacterGapHundredths = 1000;
inline constexpr int MaxWordGapHundredths = 3000;
inline constexpr int MaxLastPercent = 60;

struct BandConditions {
    std::optional<int> noiseDb;  // none: no noise
    std::uint32_t seed = DefaultSeed;
    Fading fading;
    Qrm qrm;
    int jitterPercent = 0;
    int wordSpaceUnits = 0;
    std::optional<Fist> fist;  // none: the exact timing
    /// --drift: the speed the sending ends at, from the overall one at its
    /// start, in wpm; 0 for none.
    int driftWpm = 0;

    /// True when the samples are more than the keyed tone: noise, fading or QRM.
    bool changesSound() const { return noiseDb.has_value() || fading.periodSeconds > 0 || qrm.offsetHz != 0; }
    /// True when the key's timing is not the exact one: jitter or word space.
    bool changesTiming() const { return jitterPercent > 0 || wordSpaceUnits > 0 || fist.has_value() || driftWpm > 0; }
};

/// Reads PERIOD[/DEPTH][/random]: whole seconds from MinFadingSeconds to
/// MaxFadingSeconds, a depth in percent (DefaultFadingDepthPercent without
/// one), and `random` for random fading.
std::optional<Fading> parseFading(std::string_view text);

/// Reads OFFSET[/DB]: whole Hz, MinQrmOffsetHz to MaxQrmOffsetHz, with a `+`
/// or `-` before it or neither (above the tone); then the QRM's level in
/// whole dB against the signal, a `-` before a negative one (DefaultQrmDb
/// without one).
std::optional<Qrm> parseQrm(std::string_view text);

/// Reads a fist: a name (paddle, average, poor, real), then or instead
/// KEY=VALUE pairs split by commas that change it: dah (dits, 2 to 5, two
/// decimals at most), weight (percent, 30 to 70), jitter (percent of each
/// length, 0 to 25), char and word (the gaps in units, 2 to 10 and up to 30,
/// the word gap longer than the character gap), last (percent, 0 to 60).
std::optional<Fist> parseFist(std::string_view text);

/// The second station's tone.
inline int qrmToneHz(int toneHz, const Qrm& qrm) { return toneHz + qrm.offsetHz; }

/// True when the second station's tone lies in the range of --tone, as it
/// must: the command line checks it once both values are known.
bool qrmToneFits(int toneHz, const Qrm& qrm);

}  // namespace plor::record
