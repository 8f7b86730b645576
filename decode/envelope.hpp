// The front of the key detector: the pitch of a recording (pitch.cpp), its
// samples mixed down to a baseband at that pitch (baseband.cpp), the
// envelope a matched filter makes of it, the two levels of the key (learnt
// in stretches, so that fading moves them) and the first reading at their
// midpoints (envelope.cpp), which gives the key's model its priors
// (key_detector.cpp).
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/key_detector.hpp"
#include "base/parts.hpp"

namespace plor::decode {

using Complex = std::complex<double>;
inline constexpr double Pi = 3.14159265358979323846;

/// How many blocks a rotating phasor turns before it is set afresh: its
/// rounding grows by about 1e-16 a turn, so it stays far below the samples'.
inline constexpr std::size_t PhasorRenewal = 1024;

/// Each step that visits every block runs in parts of PartBlocks blocks at
/// once, a fixed rule of the data, so that the results do not depend on the
/// cores: a part's blocks are computed as they would be alone, and a sum
/// over the whole recording is summed part by part, then the parts' sums in
/// their order. A multiple of PhasorRenewal, so that the phasors of the
/// mixing and the pitch's refinement are set afresh where a part begins, as
/// they are when the blocks are turned one after another.
inline constexpr std::size_t PartBlocks = 64 * PhasorRenewal;

/// Runs part(begin, end) on the ranges of `partSize` items of [0, count),
/// at once.
template <class Part>
void inParts(std::size_t count, const Part& part, std::size_t partSize = PartBlocks) {
    runParts(partsOf(count, partSize), [&](std::size_t i) { part(i * partSize, std::min(count, (i + 1) * partSize)); });
}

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
    /// Another station's tone: the highest other peak of the band that
    /// stands clear of the noise and at most OtherStationBelowDb under the
    /// peak, OtherStationHz or more from it; 0 when none does.
    double otherHz = 0;
};

/// Another station is told when its peak stands this far from the tone and
/// no more than this far under it: the keying's own sidebands, which stand
/// at odd multiples of half the dit rate, were never told so on clean
/// recordings at 20 to 60 wpm, and a station 40 Hz off at 6 dB under is.
inline constexpr double OtherStationHz = 30;
inline constexpr double OtherStationBelowDb = 12;

/// A narrowing that tells a filtered band: 3 dB.
inline constexpr double NarrowedNoise = 2.0;

/// An array of `size` values of a trivial type, set to zero in parts at
/// once: a long recording's arrays are hundreds of megabytes, whose pages
/// the kernel then gives to the threads that first write them rather than
/// to one thread, as a vector's zeros would have it.
template <class T>
class PartsArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PartsArray() = default;
    explicit PartsArray(std::size_t size) : values_(std::allocator<T>().allocate(size)), size_(size) {
        inParts(size, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) new (values_ + i) T();
        });
    }
    PartsArray(PartsArray&& other) noexcept : values_(other.values_), size_(other.size_) {
        other.values_ = nullptr;
        other.size_ = 0;
    }
    PartsArray& operator=(PartsArray&& other) noexcept {
        std::swap(values_, other.values_);
        std::swap(size_, other.size_);
        return *this;
    }
    PartsArray(const PartsArray&) = delete;
    PartsArray& operator=(const PartsArray&) = delete;
    ~PartsArray() {
        if (values_ != nullptr) std::allocator<T>().deallocate(values_, size_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return values_; }
    const T* data() const { return values_; }
    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }

private:
    T* values_ = nullptr;
    std::size_t size_ = 0;
};

using ComplexArray = PartsArray<Complex>;
/// A value a block: the envelope and the midpoints of the readings.
using Readings = PartsArray<double>;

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
ComplexArray runningSums(const Baseband& base);

/// The magnitude of the baseband summed over `length` blocks centred on each
/// block, from its running sums: the matched filter of an element that long.
/// The readings of a recording reuse `out` (of the whole file's length), so
/// that each does not claim its memory afresh.
void envelope(const ComplexArray& sums, std::size_t length, Readings& out);

/// The squelch: the key-down level must stand at least twice the key-up one.
inline constexpr double KeyedOverUnkeyed = 2.0;

/// The local levels are learnt in stretches of 40 units (and at least 3 s),
/// which noise needs for levels it does not move. A fade of a few seconds
/// moves the levels within such a stretch, and the marks in its trough fall
/// under the stretch's midpoint: where the keyed level stands ten times
/// clear of the key-up floor (from about 0 dB up), stretches of 12 units
/// (and at least half a second) follow it.
inline constexpr double LevelStretchUnits = 40;
inline constexpr double MinLevelStretchSeconds = 3.0;
inline constexpr double ClearOverFloor = 10;
inline constexpr double ClearStretchUnits = 12;
inline constexpr double MinClearStretchSeconds = 0.5;

struct Levels {
    double low = 0;
    double high = 0;
    double lowSpread = 0;
    double highSpread = 0;
    /// The whole recording's 20th percentile: the key-up level alone, which
    /// the low level is not once fading brings marks down among the gaps.
    double floor = 0;
};

/// The key-up and key-down levels of the whole recording.
Levels globalLevels(const Readings& values);

/// The levels learnt in stretches of the recording, so that fading moves
/// them, as a midpoint a block; a stretch with too few blocks keyed keeps
/// the whole recording's levels.
void localMidpoints(const Readings& values, const Levels& global, std::size_t stretch, Readings& middle);

/// The timeline of a bare threshold at the midpoints: the first reading,
/// whose dits, dahs and gaps give the model its priors.
std::vector<KeySpan> thresholdTimeline(const Readings& values, const Readings& middle, double blockSeconds,
                                       double shortest);

}  // namespace plor::decode
