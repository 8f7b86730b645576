// Reading a key timeline into characters: the dit and dah lengths, the unit
// followed along the sending, the gap kinds; the codes and their repair are
// codes.hpp's.
#include "decode/morse_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "decode/codes.hpp"
#include "text/morse_code.hpp"
#include "text/morse_timing.hpp"
#include "text/sent_text.hpp"
#include "text/prosign.hpp"

namespace plor::decode {
namespace {

// Marks either side of an element whose lengths give its local unit: wide
// enough to average a hand's spread, narrow enough to follow a sender who
// slows down by half over a test.
constexpr std::ptrdiff_t UnitWindow = 12;

// An element within this share of the dit-dah boundary (on a log scale)
// could be either: it is called Ambiguous.
constexpr double AmbiguousLogMargin = 0.15;

// Two clusters of gaps are two kinds only when their means stand this far
// apart: the gaps between the characters of one word, spread by a hand,
// must not split into two kinds.
constexpr double MinKindRatio = 1.7;

// The kinds that stand one to three, a dit and a dah, and a gap inside a
// character and one between characters, are two clusters only when their
// means stand this far apart: a sending of dits alone, or of characters
// keyed without a gap between them, must not split into two.
constexpr double MinOneToThreeRatio = 1.8;

// A gap this many times the median of the gaps between characters and
// words is a pause: a word gap whatever the others are. The longest word
// gap stands about 2.3 times a character's, at any Farnsworth spacing, and
// a hand's spread doubles that at most.
constexpr double PauseOverMedianGap = 8;

// Two means of values on a log scale, by Lloyd's iterations from the 10th
// and 90th percentiles; `split` is the boundary between them.
struct TwoMeans {
    double low = 0;
    double high = 0;
    double split = 0;
};

TwoMeans twoMeans(std::vector<double> logs) {
    std::sort(logs.begin(), logs.end());
    TwoMeans means{logs[logs.size() / 10], logs[logs.size() * 9 / 10], 0};
    for (int round = 0; round < 30; ++round) {
        means.split = (means.low + means.high) / 2;
        double lowSum = 0, highSum = 0;
        std::size_t lowCount = 0;
        for (double value : logs) {
            if (value < means.split) {
                lowSum += value;
                ++lowCount;
            } else {
                highSum += value;
            }
        }
        if (lowCount == 0 || lowCount == logs.size()) break;
        means.low = lowSum / static_cast<double>(lowCount);
        means.high = highSum / static_cast<double>(logs.size() - lowCount);
    }
    means.split = (means.low + means.high) / 2;
    return means;
}

// The boundary of the best split of sorted values in two (Otsu's: the
// largest variance between the classes), with the means either side; none
// when the values are fewer than two.
struct Split {
    bool found = false;
    double boundary = 0;
    double lowMean = 0;
    double highMean = 0;
};

Split bestSplit(std::vector<double> values) {
    Split best;
    if (values.size() < 2) return best;
    std::sort(values.begin(), values.end());
    const double total = std::accumulate(values.begin(), values.end(), 0.0);
    const double n = static_cast<double>(values.size());
    double below = 0;
    double bestScore = -1;
    for (std::size_t at = 1; at < values.size(); ++at) {
        below += values[at - 1];
        if (values[at] == values[at - 1]) continue;
        const double k = static_cast<double>(at);
        const double lowMean = below / k;
        const double highMean = (total - below) / (n - k);
        const double score = k * (n - k) * (highMean - lowMean) * (highMean - lowMean);
        if (score > bestScore) {
            bestScore = score;
            best = Split{true, (values[at - 1] + values[at]) / 2, lowMean, highMean};
        }
    }
    return best;
}

// The mean of `values[i]` over the window of `i`, where `use[i]`, by
// prefix sums; `fallback` where the window holds none.
std::vector<double> windowMeans(const std::vector<double>& values, const std::vector<bool>& use, double fallback) {
    const std::size_t n = values.size();
    std::vector<double> sum(n + 1, 0);
    std::vector<std::size_t> count(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        sum[i + 1] = sum[i] + (use[i] ? values[i] : 0);
        count[i + 1] = count[i] + (use[i] ? 1 : 0);
    }
    std::vector<double> means(n, fallback);
    for (std::size_t i = 0; i < n; ++i) {
        std::ptrdiff_t window = UnitWindow;
        for (;;) {
            const std::size_t begin =
                static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(i) - window));
            const std::size_t end = std::min(n, i + static_cast<std::size_t>(window) + 1);
            const std::size_t got = count[end] - count[begin];
            if (got >= 3 || (begin == 0 && end == n)) {
                if (got > 0) means[i] = (sum[end] - sum[begin]) / static_cast<double>(got);
                break;
            }
            window *= 2;
        }
    }
    return means;
}

// The overall speed as a stopwatch gives it: the standard units of the
// elements as taken and of the gaps by their kinds, from the first key-down
// to the last key-up, over the seconds between them. An exam's speed is
// timed so, whatever spacing or fist the sender keyed.
double stopwatchSpeedOf(const Decoding& decoding) {
    if (decoding.elements.empty()) return 0;
    double units = 0;
    for (const Element& element : decoding.elements) units += element.taken == Call::Dah ? DahUnits : DitUnits;
    for (const Gap& gap : decoding.gaps)
        units += gap.kind == GapKind::Word        ? WordGapUnits
                 : gap.kind == GapKind::Character ? CharacterGapUnits
                                                  : ElementGapUnits;
    const Element& last = decoding.elements.back();
    const double seconds = last.start + last.length - decoding.elements.front().start;
    return seconds > 0 ? stopwatchWpm(units, seconds) : 0;
}

}  // namespace

Decoding readTimeline(std::vector<KeySpan> timeline, double toneHz, const std::vector<SpanKind>& spanKinds) {
    Decoding decoding;
    decoding.toneHz = toneHz;
    // The marks, each with the gap after it (none after the last).
    std::vector<double> marks, markStarts, gapsAfter;
    // The model's kinds of the gap after each mark, when given.
    const bool modelled = !spanKinds.empty() && spanKinds.size() == timeline.size();
    std::vector<SpanKind> gapKinds;
    for (std::size_t at = 0; at < timeline.size(); ++at) {
        const KeySpan& span = timeline[at];
        if (!span.down || span.length <= 0) continue;
        if (modelled && !marks.empty())
            gapKinds.push_back(timeline[at - 1].down ? SpanKind::ElementGap : spanKinds[at - 1]);
        if (!marks.empty()) gapsAfter.push_back(span.start - (markStarts.back() + marks.back()));
        marks.push_back(span.length);
        markStarts.push_back(span.start);
    }
    decoding.timeline = std::move(timeline);
    if (marks.empty()) return decoding;
    const std::size_t n = marks.size();

    // Dits and dahs: two means of the marks' logs. A sending of one kind
    // alone is told by the gaps inside characters, about a dit long.
    std::vector<double> logs(n);
    for (std::size_t i = 0; i < n; ++i) logs[i] = std::log(marks[i]);
    TwoMeans kinds = twoMeans(logs);
    double ratio = std::exp(kinds.high - kinds.low);
    if (n < 2 || ratio < MinOneToThreeRatio) {
        const double shortestGap =
            gapsAfter.empty() ? std::exp(kinds.low) : *std::min_element(gapsAfter.begin(), gapsAfter.end());
        const double mean = std::exp((kinds.low + kinds.high) / 2);
        const bool dahs = mean > 2 * shortestGap;
        ratio = 3;
        kinds.low = dahs ? std::log(mean / 3) : std::log(mean);
        kinds.high = kinds.low + std::log(3.0);
        kinds.split = kinds.low + std::log(3.0) / 2;
    }
    const double logRatio = kinds.high - kinds.low;

    // The dit followed along the sending: each mark seen as a dit's worth
    // (a dah over the ratio), averaged over its window, then the calls made
    // again against that local dit, twice over.
    std::vector<bool> isDah(n);
    for (std::size_t i = 0; i < n; ++i) isDah[i] = logs[i] >= kinds.split;
    std::vector<double> localDit(n, kinds.low);
    std::vector<bool> all(n, true);
    for (int round = 0; round < 3; ++round) {
        std::vector<double> ditLogs(n);
        for (std::size_t i = 0; i < n; ++i) ditLogs[i] = logs[i] - (isDah[i] ? logRatio : 0);
        localDit = windowMeans(ditLogs, all, kinds.low);
        for (std::size_t i = 0; i < n; ++i) isDah[i] = logs[i] >= localDit[i] + logRatio / 2;
    }

    // The unit: the mean of the local dit and the local gap inside a
    // character, the gaps shorter than twice the dit taken for those first.
    std::vector<double> gapLogs(gapsAfter.size());
    std::vector<bool> inside(gapsAfter.size());
    for (std::size_t i = 0; i < gapsAfter.size(); ++i) {
        gapLogs[i] = std::log(std::max(gapsAfter[i], 1e-6));
        inside[i] = gapLogs[i] < localDit[i] + std::log(2.0);
    }
    std::vector<double> localGap = windowMeans(gapLogs, inside, kinds.low);
    std::vector<double> unit(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double gap = i < localGap.size() ? localGap[i] : (localGap.empty() ? kinds.low : localGap.back());
        unit[i] = (std::exp(localDit[i]) + std::exp(gap)) / 2;
    }

    // The gap kinds against the unit: inside a character below twice the
    // unit, then the longer ones split in two by their best split, when the
    // two stand far enough apart to be kinds; the boundary between element
    // and character gaps moves to the best split of the shorter ones too.
    std::vector<double> gapUnits(gapsAfter.size());
    for (std::size_t i = 0; i < gapsAfter.size(); ++i) gapUnits[i] = std::log(gapsAfter[i] / unit[i]);
    double elementBoundary = std::log(2.0);
    double wordBoundary = HUGE_VAL;
    double pauseBoundary = HUGE_VAL;
    std::vector<double> longer;
    for (double value : gapUnits)
        if (value >= elementBoundary) longer.push_back(value);
    // A pause far longer than the gaps between characters (a sender who
    // stops for minutes, a receiver between stations) is a word gap, and
    // stays out of the split: the split would otherwise part it from all
    // the others, and every word gap would be read as a character's.
    if (!longer.empty()) {
        std::vector<double> sorted = longer;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double pause = sorted[sorted.size() / 2] + std::log(PauseOverMedianGap);
        longer.erase(std::remove_if(longer.begin(), longer.end(), [&](double value) { return value >= pause; }),
                     longer.end());
        pauseBoundary = pause;
    }
    Split words = bestSplit(longer);
    if (words.found && std::exp(words.highMean - words.lowMean) >= MinKindRatio) wordBoundary = words.boundary;
    // With no word gaps at all, a gap over 5 units is still a word gap
    // when the character gaps stand near 3.
    if (wordBoundary == HUGE_VAL && !longer.empty()) {
        const double mean = std::accumulate(longer.begin(), longer.end(), 0.0) / static_cast<double>(longer.size());
        if (std::exp(mean) > 5.5) wordBoundary = elementBoundary;  // all of them are word gaps
    }
    std::vector<double> shorter;
    for (double value : gapUnits)
        if (value < std::min(wordBoundary, std::log(12.0))) shorter.push_back(value);
    Split characters = bestSplit(shorter);
    if (characters.found && std::exp(characters.highMean - characters.lowMean) >= MinOneToThreeRatio &&
        std::exp(characters.lowMean) < 2.0 && characters.boundary > std::log(1.5))
        elementBoundary = characters.boundary;

    // The elements and gaps as called.
    decoding.elements.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Element& element = decoding.elements[i];
        element.start = markStarts[i];
        element.length = marks[i];
        element.units = marks[i] / unit[i];
        const double fromBoundary = logs[i] - (localDit[i] + logRatio / 2);
        element.taken = fromBoundary >= 0 ? Call::Dah : Call::Dit;
        element.call = std::fabs(fromBoundary) < AmbiguousLogMargin ? Call::Ambiguous : element.taken;
    }
    decoding.gaps.resize(gapsAfter.size());
    for (std::size_t i = 0; i < gapsAfter.size(); ++i) {
        Gap& gap = decoding.gaps[i];
        gap.start = markStarts[i] + marks[i];
        gap.length = gapsAfter[i];
        gap.units = gapsAfter[i] / unit[i];
        gap.kind = gapUnits[i] >= std::min(wordBoundary, pauseBoundary) ? GapKind::Word
                   : gapUnits[i] >= elementBoundary                     ? GapKind::Character
                                                                        : GapKind::Element;
        // A gap the model ended a character with is never one inside a
        // character: the model has no code that runs two characters
        // together. (The model's calls, and its gaps inside characters, are
        // not taken: against the lengths' they made more errors on a poor
        // key's sending, 2.7 % of the characters against 1.5 % clean.)
        if (modelled && gapKinds[i] == SpanKind::EndGap && gap.kind == GapKind::Element) gap.kind = GapKind::Character;
    }

    // The characters: the elements between two gaps that are no element
    // gaps, each code read, or repaired by calling its most ambiguous
    // element the other way when that makes a character.
    std::size_t first = 0;
    bool wordBefore = false;
    for (std::size_t i = 0; i < n; ++i) {
        const bool ends = i + 1 == n || decoding.gaps[i].kind != GapKind::Element;
        if (!ends) continue;
        Code code{static_cast<int>(i + 1 - first), 0};
        if (code.length <= 16)
            for (std::size_t e = first; e <= i; ++e)
                if (decoding.elements[e].taken == Call::Dah) code.dahs |= 1U << (e - first);
        Character character;
        character.firstElement = first;
        character.elementCount = i + 1 - first;
        character.start = markStarts[first];
        character.end = markStarts[i] + marks[i];
        character.wordBefore = wordBefore;
        if (code.length > 16) {
            character.text = bracketedProsign(ErrorSignLetters);
            character.repaired = true;
        } else if (characterOf(code) == 0 && prosignOf(code) == nullptr) {
            // The element nearest the boundary, called the other way.
            std::size_t nearest = first;
            double closest = HUGE_VAL;
            for (std::size_t e = first; e <= i; ++e) {
                const double distance = std::fabs(logs[e] - (localDit[e] + logRatio / 2));
                if (distance < closest) {
                    closest = distance;
                    nearest = e;
                }
            }
            Code flipped = code;
            flipped.dahs ^= 1U << (nearest - first);
            if (closest < 2 * AmbiguousLogMargin && characterOf(flipped) != 0) {
                character.text = std::string(1, characterOf(flipped));
                character.repaired = true;
                Element& element = decoding.elements[nearest];
                element.taken = element.taken == Call::Dah ? Call::Dit : Call::Dah;
                element.call = Call::Ambiguous;
            }
        }
        if (character.text.empty()) character.text = textOf(code, character.repaired);
        decoding.characters.push_back(std::move(character));
        wordBefore = i + 1 < n && decoding.gaps[i].kind == GapKind::Word;
        first = i + 1;
    }
    decoding.found = !decoding.characters.empty();

    // The timing, averaged over the sending.
    Timing& timing = decoding.timing;
    double ditSum = 0, dahUnits = 0, elementGapSum = 0;
    std::size_t dits = 0, dahs = 0, elementGaps = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Element& element = decoding.elements[i];
        if (element.call == Call::Dit) {
            ditSum += element.length;
            ++dits;
        } else if (element.call == Call::Dah) {
            dahUnits += element.length / std::exp(localDit[i]);
            ++dahs;
        }
    }
    double gapUnitSums[3] = {0, 0, 0};
    std::size_t gapCounts[3] = {0, 0, 0};
    for (const Gap& gap : decoding.gaps) {
        const auto kind = static_cast<std::size_t>(gap.kind);
        gapUnitSums[kind] += gap.units;
        ++gapCounts[kind];
        if (gap.kind == GapKind::Element) {
            elementGapSum += gap.length;
            ++elementGaps;
        }
    }
    const double meanDit = dits > 0 ? ditSum / static_cast<double>(dits) : std::exp(kinds.low);
    const double meanElementGap = elementGaps > 0 ? elementGapSum / static_cast<double>(elementGaps) : meanDit;
    timing.unitSeconds = (meanDit + meanElementGap) / 2;
    timing.characterWpm = wpmOfUnit(timing.unitSeconds);
    // The dah in dits as at a weight of a half: the time the weight (or the
    // receiver's edges) takes from each gap given back to the marks, so
    // that the ratio is the sender's, the weight told apart.
    const double edge = (meanElementGap - meanDit) / 2;
    timing.dahRatio =
        dahs > 0 ? (dahUnits / static_cast<double>(dahs) * meanDit + edge) / (meanDit + edge) : std::exp(logRatio);
    timing.weight = meanDit / (meanDit + meanElementGap);
    double* const gapMeans[3] = {&timing.elementGapUnits, &timing.characterGapUnits, &timing.wordGapUnits};
    for (std::size_t kind = 0; kind < 3; ++kind)
        if (gapCounts[kind] > 0) *gapMeans[kind] = gapUnitSums[kind] / static_cast<double>(gapCounts[kind]);
    timing.overallWpm = stopwatchSpeedOf(decoding);
    timing.firstUnitSeconds = unit.front();
    timing.lastUnitSeconds = unit.back();
    return decoding;
}

}  // namespace plor::decode
