// The key detector's conductor: the pitch, the baseband, the first reading
// at the envelope's levels, the frame model, and the key's two searches,
// run one after the other on the whole recording.
#include "decode/key_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "decode/envelope.hpp"
#include "decode/key_search.hpp"
#include "decode/morse_reader.hpp"

namespace plor::decode {
namespace {

// A key timeline without marks too long to be Morse: a tone held for more
// than this many seconds is a carrier, not a sending.
constexpr double LongestMarkSeconds = 4.0;

bool holdsMorse(const std::vector<KeySpan>& timeline) {
    std::size_t marks = 0;
    for (const KeySpan& span : timeline) {
        if (!span.down) continue;
        if (span.length > LongestMarkSeconds) return false;
        ++marks;
    }
    return marks > 0;
}

// An exam is sent at 60 wpm at most, and the decoder measures a speed
// within 2 %: a reading faster than that is of something else, noise
// through a receiver's narrow filter (read at 65 to 350 wpm) or a tone that
// swells and fades (a tremolo of 5 Hz read at 160 wpm).
constexpr double MaxCharacterWpm = 60 * 1.02;

bool atASendersSpeed(const Decoding& reading) {
    return reading.found && reading.timing.characterWpm <= MaxCharacterWpm;
}

// A gap between two marks shorter than this share of the unit, and than
// MaxHoleSeconds, is a hole in the sound (an audio interface's underrun
// drops 3 to 10 ms), not the key lifted: a key lifted between elements is
// up a unit, and the model's prior all but forbids a gap under a third of
// it, unless the sound itself is gone, which in a clean recording is
// thousands of nats of evidence. A poor hand lifts the key for a quarter of
// a unit at times, 20 ms and more at 16 wpm: the holes are held to 12 ms.
constexpr double HoleUnits = 0.35;
constexpr double MaxHoleSeconds = 0.012;

// The timeline with each hole closed: the marks either side of it and the
// hole made one mark, taken for a dah when it is longer than two units.
void closeHoles(std::vector<KeySpan>& timeline, std::vector<SpanKind>* kinds, double unitSeconds) {
    const bool kinded = kinds != nullptr && kinds->size() == timeline.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const bool hole = kept > 0 && i + 1 < timeline.size() && !timeline[i].down && timeline[kept - 1].down &&
                          timeline[i + 1].down &&
                          timeline[i].length < std::min(HoleUnits * unitSeconds, MaxHoleSeconds);
        if (hole) {
            KeySpan& mark = timeline[kept - 1];
            mark.length = timeline[i + 1].start + timeline[i + 1].length - mark.start;
            if (kinded) (*kinds)[kept - 1] = mark.length > 2 * unitSeconds ? SpanKind::Dah : SpanKind::Dit;
            ++i;
            continue;
        }
        timeline[kept] = timeline[i];
        if (kinded) (*kinds)[kept] = (*kinds)[i];
        ++kept;
    }
    timeline.resize(kept);
    if (kinded) kinds->resize(kept);
}

// The local unit in frames at each of `frames` + 1 frames, from the
// elements of `reading`; `fallback` before its first element's unit is known.
std::vector<double> localUnits(const Decoding& reading, std::size_t frames, double fallback, double frameSeconds) {
    std::vector<double> unitFrames(frames + 1, fallback);
    std::size_t at = 0;
    const std::vector<Element>& elements = reading.elements;
    for (std::size_t t = 0; t <= frames && !elements.empty(); ++t) {
        const double time = static_cast<double>(t) * frameSeconds;
        while (at + 1 < elements.size() && elements[at + 1].start <= time) ++at;
        const Element& e = elements[at];
        if (e.units > 0) unitFrames[t] = e.length / e.units / frameSeconds;
    }
    return unitFrames;
}

// The first reading: a bare threshold at the envelope's local midpoints,
// and the unit it finds.
struct FirstReading {
    std::vector<KeySpan> timeline;
    Decoding reading;
    double unitSeconds = 0;
};

// The first reading is made with a filter of 40 ms (a dit at 30 wpm), then
// again with one of half the unit each reading finds, at most four times,
// until the unit moves by less than 5 %; nothing when the squelch finds no
// Morse. A unit is held to 12 ms to 1.5 s: 100 wpm to 0.8 wpm.
constexpr double FirstFilterSeconds = 0.04;
constexpr double FilterUnits = 0.5;
constexpr int MaxReadings = 4;
constexpr double SettledShare = 0.05;
constexpr double ShortestUnitSeconds = 0.012;
constexpr double LongestUnitSeconds = 1.5;

std::optional<FirstReading> readFirst(const Baseband& base, double hz) {
    const double T = base.blockSeconds;
    FirstReading first;
    double unitSeconds = FirstFilterSeconds;
    // Each reading's buffers are the recording's length: they are kept
    // from one reading to the next.
    const ComplexArray sums = runningSums(base);
    Readings values, middle;
    for (int round = 0; round < MaxReadings; ++round) {
        const double filterSeconds = round == 0 ? FirstFilterSeconds : FilterUnits * unitSeconds;
        const auto filter = static_cast<std::size_t>(std::max(1.0, std::round(filterSeconds / T)));
        envelope(sums, filter, values);
        const Levels levels = globalLevels(values);
        if (!(levels.high > KeyedOverUnkeyed * levels.low) || levels.high <= 0) return std::nullopt;
        const bool clear = levels.high > ClearOverFloor * levels.floor;
        const auto stretch =
            static_cast<std::size_t>(clear ? std::max(MinClearStretchSeconds, ClearStretchUnits * unitSeconds) / T
                                           : std::max(MinLevelStretchSeconds, LevelStretchUnits * unitSeconds) / T);
        localMidpoints(values, levels, stretch, middle);
        first.timeline = thresholdTimeline(values, middle, T, static_cast<double>(filter) * T / 2);
        if (!holdsMorse(first.timeline)) return std::nullopt;
        first.reading = readTimeline(first.timeline, hz);
        if (!first.reading.found) return std::nullopt;
        const double found = std::clamp(first.reading.timing.unitSeconds, ShortestUnitSeconds, LongestUnitSeconds);
        const bool settled = round > 0 && std::fabs(found - unitSeconds) < SettledShare * unitSeconds;
        unitSeconds = found;
        if (settled) break;
    }
    first.unitSeconds = unitSeconds;
    return first;
}

}  // namespace

DetectedKey detectKey(const Audio& audio, std::optional<int> toneHz, Segmentation segmentation) {
    DetectedKey key;
    if (audio.sampleRate <= 0 || audio.size() == 0) return key;
    const Pitch pitch = findPitch(audio, toneHz);
    if (pitch.hz <= 0 || pitch.prominence < pitch.needed) return key;
    double hz = pitch.hz;
    Baseband base = mixDown(audio, hz);
    if (base.blocks.size() < 16) return key;
    refinePitch(base, hz, 1, pitch.binHz);
    refinePitch(base, hz, 8, pitch.binHz);
    followPitch(base);
    key.toneHz = hz;
    key.otherToneHz = pitch.otherHz;
    const std::optional<FirstReading> first = readFirst(base, hz);
    if (!first) return key;
    const double unitSeconds = first->unitSeconds;
    const FrameModel model = buildFrameModel(base, first->timeline, unitSeconds, pitch.narrowing);
    const double frameSeconds = static_cast<double>(model.frameBlocks) * base.blockSeconds;
    const std::size_t frames = model.sums.size() - 1;

    // The model runs twice: the first reading's gaps and units are those of
    // a bare threshold, which in deep noise shortens marks and lengthens
    // gaps, so the model decides once with them, and again with the units
    // and lengths of its own reading. The first run only learns the lengths,
    // which the averages of many marks give: it decides on frames
    // LearningStride times as long, which costs it a square of that less.
    const std::vector<double> unitFrames = localUnits(first->reading, frames, unitSeconds / frameSeconds, frameSeconds);
    const FrameModel learning = coarsened(model, LearningStride);
    std::vector<double> learningUnits(learning.sums.size());
    for (std::size_t t = 0; t < learningUnits.size(); ++t)
        learningUnits[t] = unitFrames[t * LearningStride] / static_cast<double>(LearningStride);
    const double learningSeconds = frameSeconds * static_cast<double>(LearningStride);
    std::vector<KeySpan> once =
        decideInPieces(searchMarksAndGaps, learning, learningUnits, makePriors(first->reading.timing, learningUnits),
                       learningSeconds, first->timeline, unitSeconds, segmentation, nullptr);
    closeHoles(once, nullptr, first->reading.timing.unitSeconds);
    if (!holdsMorse(once)) return key;
    const Decoding again = readTimeline(once, hz);
    if (!again.found) return key;
    const std::vector<double> secondUnits = localUnits(again, frames, unitSeconds / frameSeconds, frameSeconds);
    std::vector<KeySpan> decided =
        decideInPieces(searchCharacters, model, secondUnits, makePriors(again.timing, secondUnits), frameSeconds, once,
                       unitSeconds, segmentation, &key.kinds);
    closeHoles(decided, &key.kinds, again.timing.unitSeconds);
    if (!holdsMorse(decided) || !atASendersSpeed(readTimeline(decided, hz, key.kinds))) {
        key.kinds.clear();
        return key;
    }
    key.timeline = std::move(decided);
    return key;
}

}  // namespace plor::decode
