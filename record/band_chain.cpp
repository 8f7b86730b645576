// The chain of the recording's parts and the conditions' stages.
#include "record/band_chain.hpp"

#include "record/keyed_tone.hpp"

namespace plor {

BandChain::BandChain(const SentText& text, const RecordSettings& asked, int sampleRate)
    : timeline_(text, asked.speed), key_(&timeline_) {
    RecordSettings settings = asked;
    settings.sampleRate = sampleRate;
    const BandConditions& band = settings.band;
    if (band.wordSpaceUnits > 0) {
        wordSpace_.emplace(*key_, text, band.wordSpaceUnits, timeline_.unitTicks());
        key_ = &*wordSpace_;
    }
    if (band.jitterPercent > 0) {
        handKey_.emplace(*key_, text, band.jitterPercent, band.seed, timeline_.unitTicks());
        key_ = &*handKey_;
    }
    renderer_.emplace(*key_, KeyedTone(settings.toneHz, settings.sampleRate, settings.riseMs),
                      settings.sampleRate);
    if (band.changesSound()) sound_.emplace(*renderer_, settings);
}

double BandChain::sendingMinutes() const {
    const KeyFrame frame = key_->frame();
    return static_cast<double>(frame.sendingEnd) / static_cast<double>(frame.perSecond) / 60;
}

}  // namespace plor
