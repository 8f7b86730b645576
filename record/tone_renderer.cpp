// The renderer: silence and cached elements copied into the caller's block.
#include "record/tone_renderer.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plor::record {
namespace {

// Lays silence and tone end to end as the caller asks for blocks. The constructor fixes the
// lead-in and the total length from the key's frame. read() then moves at_ forward, filling zeros
// up to start_ and copying sound_ up to end_, and fetches another element only when the current
// one is used up.
constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) { return a > Largest - b ? Largest : a + b; }

}  // namespace

std::uint64_t sampleAtTick(Ticks at, Ticks perSecond, int sampleRate) {
    // ticks * rate / perSecond, rounded, without forming the product: the
    // whole seconds and the remainder are scaled apart.
    if (at <= 0) return 0;
    auto ticks = static_cast<std::uint64_t>(at);
    auto second = static_cast<std::uint64_t>(perSecond);
    auto rate = static_cast<std::uint64_t>(sampleRate);
    std::uint64_t seconds = ticks / second;
    std::uint64_t remainder = ticks % second;
    // The rounded remainder adds at most one more rate, so the 1 held back here keeps the sum from
    // wrapping.
    if (seconds > Largest / rate - 1) return Largest;
    // Adding half the divisor rounds halves up: 5 ticks of 10 per second at rate 5 is 2.5, and (50
    // + 10) / 20 gives 3.
    return seconds * rate + (2 * remainder * rate + second) / (2 * second);
}

const Sample* ToneRenderer::ElementCache::element(std::size_t length) {
    for (const Element& element : elements_)
        if (element.length == length) return element.samples.data();
    Element* slot = nullptr;
    if (elements_.size() < MaxElements) {
        slot = &elements_.emplace_back();
    } else {
        // The oldest entry is overwritten, which ends any earlier pointer to its samples; the
        // renderer holds just one, and asks again only after copying it out.
        slot = &elements_[next_];
        next_ = (next_ + 1) % MaxElements;
    }
    slot->length = length;
    slot->samples.resize(length);
    tone_.render(length, slot->samples.data());
    return slot->samples.data();
}

ToneRenderer::ToneRenderer(KeySource& key, const KeyedTone& tone, int sampleRate)
    : key_(key),
      frame_(key.frame()),
      sampleRate_(sampleRate),
      leadIn_(sampleAtTick(frame_.leadIn, frame_.perSecond, sampleRate)),
      total_(addSaturating(leadIn_, sampleAtTick(frame_.end, frame_.perSecond, sampleRate))),
      cache_(tone) {}

std::uint64_t ToneRenderer::sampleAt(Ticks at) const {
    return addSaturating(leadIn_, sampleAtTick(at, frame_.perSecond, sampleRate_));
}

void ToneRenderer::takeNextElement() {
    elementTaken_ = true;
    KeyDown element;
    while (key_.next(element)) {
        // Never before a sample already given, never past the end: a stage
        // that moves elements cannot make the file disagree with its length.
        std::uint64_t start = std::max(sampleAt(element.start), at_);
        std::uint64_t end = std::min(sampleAt(element.end), total_);
        // An element squeezed to nothing by the clamps is skipped, so the cache is never asked for
        // length 0.
        if (end <= start) continue;
        start_ = start;
        end_ = end;
        sound_ = cache_.element(static_cast<std::size_t>(end - start));
        return;
    }
    // With start_ at total_, read() fills the rest with zeros and never touches the null sound_.
    start_ = total_;
    end_ = total_;
    sound_ = nullptr;
}

std::size_t ToneRenderer::read(Sample* block, std::size_t capacity) {
    std::size_t filled = 0;
    while (filled < capacity && at_ < total_) {
        if (!elementTaken_) takeNextElement();
        const std::uint64_t room = capacity - filled;
        if (at_ < start_) {
            auto n = static_cast<std::size_t>(std::min(room, start_ - at_));
            std::fill_n(block + filled, n, Sample{0});
            filled += n;
            at_ += n;
            continue;
        }
        auto n = static_cast<std::size_t>(std::min(room, end_ - at_));
        // An element may span several blocks; at_ - start_ resumes it where the last block
        // stopped.
        std::memcpy(block + filled, sound_ + (at_ - start_), n * sizeof(Sample));
        filled += n;
        at_ += n;
        if (at_ == end_) elementTaken_ = false;
    }
    return filled;
}

}  // namespace plor::record
