// The renderer: a key timeline made into samples of a keyed tone, the second
// of the recording's three parts.
//
// Each boundary of the timeline falls on the sample its tick count gives,
// rounded to the nearest (halves up), after a lead-in rounded on its own;
// the key down is the tone of keyed_tone.hpp, the key up silence. An
// element's sound depends only on its length in samples, and boundaries
// rounded to whole samples give each dot and each dash one of two lengths,
// so the few distinct elements are rendered once and copied from then on:
// the cost per sample is a copy. The renderer reads any KeySource, and it is
// a SampleSource, so stages that change the keying go before it and stages
// that change the sound after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record/key_timeline.hpp"
#include "record/keyed_tone.hpp"
#include "record/sample_source.hpp"

namespace plor::record {

/// The sample a tick falls on at `sampleRate`, rounded to the nearest,
/// halves up; saturates at the largest value for an absurdly long text.
std::uint64_t sampleAtTick(Ticks at, Ticks perSecond, int sampleRate);

class ToneRenderer final : public SampleSource {
public:
    /// Reads `key`, which must outlive the renderer, once from start to end.
    ToneRenderer(KeySource& key, const KeyedTone& tone, int sampleRate);

    int sampleRate() const override { return sampleRate_; }
    std::uint64_t totalSamples() const override { return total_; }
    [[nodiscard]] std::size_t read(Sample* block, std::size_t capacity) override;

private:
    /// The samples of one element, by length, rendered on first use. Only
    /// four lengths occur in a recording of the timeline (a dot's and a
    /// dash's each rounded down or up); the cache is bounded anyway, for
    /// keying whose lengths vary.
    class ElementCache {
    public:
        explicit ElementCache(const KeyedTone& tone) : tone_(tone) {}
        const Sample* element(std::size_t length);

    private:
        struct Element {
            std::size_t length = 0;
            std::vector<Sample> samples;
        };
        static constexpr std::size_t MaxElements = 8;
        KeyedTone tone_;
        std::vector<Element> elements_;
        std::size_t next_ = 0;  // the entry to reuse when all are taken
    };

    std::uint64_t sampleAt(Ticks at) const;
    /// Takes the next element from the key, or none: then the rest is silence.
    void takeNextElement();

    KeySource& key_;
    KeyFrame frame_;
    int sampleRate_;
    std::uint64_t leadIn_;
    std::uint64_t total_;
    ElementCache cache_;
    std::uint64_t at_ = 0;  // the next sample to give
    // The element ahead or under way: samples [start_, end_), and its sound.
    std::uint64_t start_ = 0;
    std::uint64_t end_ = 0;
    const Sample* sound_ = nullptr;
    bool elementTaken_ = false;
};

}  // namespace plor::record
