// The front of the key detector: the pitch of a recording, its samples
// mixed down to a baseband at that pitch, the envelope a matched filter
// makes of it, the two levels of the key (learnt in stretches, so that
// fading moves them) and the first reading at their midpoint, which gives
// the key's model its priors (key_detector.cpp).
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"

namespace plor::decode {

using Complex = std::complex<double>;
inline constexpr double Pi = 3.14159265358979323846;

struct Pitch {
    double hz = 0;
    /// The peak's power over the band's median power, and the least a tone
    /// needs at this many segments to stand clear of the noise's own peaks.
    double prominence = 0;
    double needed = 0;
    double binHz = 0;
    /// The noise's power 100 to 200 Hz from the peak over its power 400 to
    /// 600 Hz from it, on the side where it is the more: about 1 for white
    /// noise, more where a receiver's filter has narrowed the band around
    /// the tone.
    double narrowing = 1;
};

/// A narrowing that tells a filtered band: 3 dB.
inline constexpr double NarrowedNoise = 2.0;

/// The tone of `audio`: the peak of its spectrum averaged over the whole
/// recording, within 50 Hz of `toneHz` when given.
Pitch findPitch(const Audio& audio, std::optional<int> toneHz);

struct Baseband {
    std::vector<Complex> blocks;
    double blockSeconds = 0;
};

/// The samples mixed down at `hz` and summed in blocks of `size` samples.
Baseband mixDown(const Audio& audio, double hz);

/// The pitch's error, from the phase the baseband turns through in `lag`
/// blocks where it is loud, taken out of the baseband.
void refinePitch(Baseband& base, double& hz, std::size_t lag, double most);

/// A pitch that wanders by more than FollowedDriftHz over the recording
/// (an oscillator warming up, a receiver's drift) is followed: each stretch
/// of a few seconds keeps its own pitch, and the baseband is turned back by
/// the phase its drift has turned through, so that a mark's sum stays
/// coherent wherever it stands; up to about 11 Hz either way.
inline constexpr double FollowedDriftHz = 0.3;
void followPitch(Baseband& base);

/// The running sums of the baseband: sums[b] is blocks [0, b).
std::vector<Complex> runningSums(const Baseband& base);

/// The magnitude of the baseband summed over `length` blocks centred on each
/// block, from its running sums: the matched filter of an element that long.
/// The readings of a recording reuse `out` (of the whole file's length), so
/// that each does not claim its memory afresh.
void envelope(const std::vector<Complex>& sums, std::size_t length, std::vector<double>& out);

struct Levels {
    double low = 0;
    double high = 0;
    double lowSpread = 0;
    double highSpread = 0;
    /// The whole recording's 20th percentile: the key-up level alone, which
    /// the low level is not once fading brings marks down among the gaps.
    double floor = 0;
};

/// The key-up and key-down levels of the whole recording; `scratch` holds a
/// copy of the values while their percentiles are found.
Levels globalLevels(const std::vector<double>& values, std::vector<double>& scratch);

/// The levels learnt in stretches of the recording, so that fading moves
/// them, as a midpoint a block; a stretch with too few blocks keyed keeps
/// the whole recording's levels.
void localMidpoints(const std::vector<double>& values, const Levels& global, std::size_t stretch,
                    std::vector<double>& middle);

/// The timeline of a bare threshold at the midpoints: the first reading,
/// whose dits, dahs and gaps give the model its priors.
std::vector<KeySpan> thresholdTimeline(const std::vector<double>& values, const std::vector<double>& middle,
                                       double blockSeconds, double shortest);

}  // namespace plor::decode
