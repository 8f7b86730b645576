// The chain of the recording's parts and the conditions' stages.
#include "record/band_chain.hpp"

#include "record/keyed_tone.hpp"

namespace plor::record {
namespace {

// Takes the settings by value, so only the copy gets the new rate.
RecordSettings atRate(RecordSettings settings, int sampleRate) {
    settings.sampleRate = sampleRate;
    return settings;
}

}  // namespace

// Each stage reads the key before it and then becomes key_, so the order of these blocks is the
// order of the chain; with no condition set, key_ stays on timeline_.
BandKeying::BandKeying(const SentText& text, const RecordSettings& settings)
    : timeline_(text, settings.speed), key_(&timeline_) {
    const BandConditions& band = settings.band;
    if (band.fist || band.driftWpm > 0) {
        const int from = settings.speed.overall;
        // Drift alone still needs this stage, with a default Fist; a fist without drift gets the
        // overall speed twice, as 13 and 13.
        fist_.emplace(*key_, text, band.fist.value_or(Fist{}), from, band.driftWpm > 0 ? band.driftWpm : from,
                      band.seed, timeline_.unitTicks(), timeline_.stepTicks());
        key_ = &*fist_;
    }
    if (band.wordSpaceUnits > 0) {
        wordSpace_.emplace(*key_, text, band.wordSpaceUnits, timeline_.unitTicks());
        key_ = &*wordSpace_;
    }
    if (band.jitterPercent > 0) {
        handKey_.emplace(*key_, text, band.jitterPercent, band.seed, timeline_.unitTicks());
        key_ = &*handKey_;
    }
}

// A sendingEnd of 90000 at 1000 per second gives 1.5.
double BandKeying::sendingMinutes() const {
    const KeyFrame frame = key_->frame();
    return static_cast<double>(frame.sendingEnd) / static_cast<double>(frame.perSecond) / 60;
}

DecimalText BandKeying::sendingMinutesText() const {
    const KeyFrame frame = key_->frame();
    // Passes whole numbers, widened before the multiplication by 60.
    return formatHundredths(static_cast<std::uint64_t>(frame.sendingEnd),
                            static_cast<std::uint64_t>(frame.perSecond) * 60);
}

BandChain::BandChain(const SentText& text, const RecordSettings& settings, int sampleRate)
    : keying_(text, settings),
      renderer_(keying_.key(), KeyedTone(settings.toneHz, sampleRate, settings.riseMs), sampleRate) {
    // Uses the rate given to renderer_, even where settings hold another.
    if (settings.band.changesSound()) sound_.emplace(renderer_, atRate(settings, sampleRate));
}

}  // namespace plor::record
