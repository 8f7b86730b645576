// The stream's conductor: a window of samples filled from the source, its
// key decided, its timeline kept up to a cut and joined to what came before.
#include "decode/stream_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "decode/morse_reader.hpp"

namespace plor::decode {
namespace {

// A gap at least this many of the window's dits long is a word's or
// longer, where a cut falls far from any mark; the cut stands at least half
// of that from the gap's ends.
constexpr double CutGapDits = 5;
// Each window after the first begins this long before the cut, so that its
// key is decided at the cut with what comes before in view, as the window
// before decided it with what follows: only the spans from the cut on are
// kept of it.
constexpr double LeadSeconds = 5;
// A window that holds no Morse is let go but for its last seconds, so that
// a sending that begins in them is read whole in the next window.
constexpr double QuietOverlapSeconds = 10;

// The median length of the marks the key model took for dits, or of all
// the marks when it told no kinds.
double ditSeconds(const DetectedKey& key) {
    std::vector<double> dits, marks;
    for (std::size_t i = 0; i < key.timeline.size(); ++i) {
        if (!key.timeline[i].down) continue;
        marks.push_back(key.timeline[i].length);
        if (i < key.kinds.size() && key.kinds[i] == SpanKind::Dit) dits.push_back(key.timeline[i].length);
    }
    std::vector<double>& lengths = dits.empty() ? marks : dits;
    if (lengths.empty()) return 0;
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
    return lengths[lengths.size() / 2];
}

// Where the window's timeline is cut, in seconds after `from` (where its
// kept part begins): in a long gap, as late as may be up to `keep` seconds
// and no earlier than half of them; else in the middle of the longest gap
// in that range; else at `keep`. A window without Morse is cut
// QuietOverlapSeconds before its end (`held` seconds from its start).
double cutOf(const DetectedKey& key, double from, double keep, double held) {
    if (key.timeline.empty()) return std::max(keep, held - from - QuietOverlapSeconds);
    const double margin = CutGapDits * ditSeconds(key) / 2;
    double cut = -1, longest = 0, longestMiddle = keep;
    for (const KeySpan& span : key.timeline) {
        if (span.down) continue;
        const double start = span.start - from, end = start + span.length, middle = start + span.length / 2;
        if (middle >= keep / 2 && middle <= keep && span.length > longest) {
            longest = span.length;
            longestMiddle = middle;
        }
        if (span.length < 2 * margin) continue;
        const double at = std::min(keep, end - margin);
        if (at >= start + margin && at >= keep / 2) cut = std::max(cut, at);
    }
    return cut >= 0 ? cut : longestMiddle;
}

// The spans of `key` between `from` and `to` seconds (a span across either
// is cut there), moved by `offset` seconds and joined to `into`: a span of
// the state of the last one before it lengthens it to its own end, and a
// gap joined so ends a character if either part did.
void keepBetween(const DetectedKey& key, double from, double to, double offset, DetectedKey& into) {
    for (std::size_t i = 0; i < key.timeline.size(); ++i) {
        const KeySpan& span = key.timeline[i];
        if (span.start >= to) break;
        if (span.start + span.length <= from) continue;
        const double start = std::max(span.start, from) + offset, end = std::min(span.start + span.length, to) + offset;
        const SpanKind kind = i < key.kinds.size() ? key.kinds[i] : (span.down ? SpanKind::Dit : SpanKind::EndGap);
        if (!into.timeline.empty() && into.timeline.back().down == span.down) {
            KeySpan& last = into.timeline.back();
            last.length = end - last.start;
            if (kind == SpanKind::EndGap) into.kinds.back() = SpanKind::EndGap;
            continue;
        }
        into.timeline.push_back(KeySpan{start, end - start, span.down});
        into.kinds.push_back(kind);
    }
}

}  // namespace

std::size_t AudioSource::read(std::int16_t* out, std::size_t most) {
    const std::size_t count = std::min(most, audio_.size() - at_);
    std::copy(audio_.data() + at_, audio_.data() + at_ + count, out);
    at_ += count;
    return count;
}

DetectedKey detectKeyInStream(SampleSource& source, std::optional<int> toneHz) {
    DetectedKey all;
    const int rate = source.sampleRate();
    if (rate <= 0) return all;
    const auto lead = static_cast<std::size_t>(LeadSeconds * rate);
    const std::size_t held = lead + static_cast<std::size_t>((WindowSeconds + LookaheadSeconds) * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(held);
    std::uint64_t start = 0;  // where samples[0] stands in the input
    std::size_t kept = 0;     // the samples of the window the window before kept
    bool ended = false, found = false;
    std::optional<int> hint = toneHz;
    for (;;) {
        while (!ended && samples.size() < held) {
            const std::size_t had = samples.size();
            samples.resize(held);
            const std::size_t got = source.read(samples.data() + had, held - had);
            samples.resize(had + got);
            ended = got == 0;
        }
        if (samples.size() <= kept) break;
        Audio window;
        window.sampleRate = rate;
        window.inPlace = samples.data();
        window.inPlaceCount = samples.size();
        const DetectedKey key = detectKey(window, hint);
        if (!key.timeline.empty()) {
            if (!found) all.toneHz = key.toneHz;
            if (all.otherToneHz == 0) all.otherToneHz = key.otherToneHz;
            found = true;
            if (!toneHz) hint = static_cast<int>(std::lround(key.toneHz));
        } else if (!found && all.toneHz == 0) {
            all.toneHz = key.toneHz;  // the pitch the squelch turned down, as the detector tells it
        }
        const double from = static_cast<double>(kept) / rate;
        const double heldSeconds = static_cast<double>(samples.size()) / rate;
        const double cut = ended ? heldSeconds : from + cutOf(key, from, WindowSeconds, heldSeconds);
        keepBetween(key, from, cut, static_cast<double>(start) / rate, all);
        if (ended) break;
        const auto cutSamples = std::min(samples.size(), static_cast<std::size_t>(std::llround(cut * rate)));
        const std::size_t dropped = cutSamples > lead ? cutSamples - lead : 0;
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(dropped));
        start += dropped;
        kept = cutSamples - dropped;
    }
    // A timeline of gaps alone holds no Morse.
    if (std::none_of(all.timeline.begin(), all.timeline.end(), [](const KeySpan& span) { return span.down; })) {
        all.timeline.clear();
        all.kinds.clear();
    }
    return all;
}

Decoding decodeAudio(const Audio& audio, std::optional<int> toneHz) {
    AudioSource source(audio);
    return decodeStream(source, toneHz);
}

Decoding decodeStream(SampleSource& source, std::optional<int> toneHz) {
    DetectedKey key = detectKeyInStream(source, toneHz);
    if (key.timeline.empty()) {
        Decoding none;
        none.toneHz = key.toneHz;
        return none;
    }
    Decoding decoding = readTimeline(std::move(key.timeline), key.toneHz, key.kinds);
    decoding.otherToneHz = key.otherToneHz;
    return decoding;
}

}  // namespace plor::decode
