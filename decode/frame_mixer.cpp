// The choice of channels and the lift of quiet fine samples.
#include "decode/frame_mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plor::decode {
namespace {

// The most samples held while the choice waits, whatever the channels:
// 16 MiB of floats, over three minutes of mono at 22050 Hz.
constexpr std::size_t MaxEarlySamples = std::size_t{1} << 22;
// Below a step of 16 bits, the first seconds are silence.
constexpr float SilentPeak = 1;

}  // namespace

FrameMixer::FrameMixer(int channels, int rate, bool fine)
    : channels_(static_cast<std::size_t>(std::max(1, channels))), fine_(fine) {
    const auto wanted = static_cast<std::size_t>(ChoiceSeconds * std::max(1, rate));
    choiceFrames_ = std::max<std::size_t>(1, std::min(wanted, MaxEarlySamples / channels_));
    wantedFrames_ = choiceFrames_;
    // One channel of 16 bits has nothing to choose.
    if (channels_ == 1 && !fine_) {
        chosen_ = true;
        heard_ = {0};
    }
}

void FrameMixer::push(const float* frames, std::size_t count) {
    if (taken_ == mono_.size()) {
        mono_.clear();
        taken_ = 0;
    }
    if (chosen_) return mixInto(frames, count);
    const std::size_t room = choiceFrames_ - early_.size() / channels_;
    const std::size_t now = std::min(room, count);
    for (std::size_t s = 0; s < now * channels_; ++s) earlyPeak_ = std::max(earlyPeak_, std::fabs(frames[s]));
    early_.insert(early_.end(), frames, frames + now * channels_);
    if (early_.size() / channels_ < choiceFrames_) return;
    // Silence so far (a lead-in before the first station) tells nothing:
    // the choice waits for sound, as long as the room for it lasts.
    if (earlyPeak_ < SilentPeak && early_.size() + wantedFrames_ * channels_ <= MaxEarlySamples) {
        choiceFrames_ += std::max<std::size_t>(1, wantedFrames_);
        return push(frames + now * channels_, count - now);
    }
    choose();
    mixInto(frames + now * channels_, count - now);
}

void FrameMixer::end() {
    if (!chosen_) choose();
}

void FrameMixer::choose() {
    chosen_ = true;
    const std::size_t frames = early_.size() / channels_;
    std::vector<double> energy(channels_, 0.0);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels_; ++c)
            energy[c] += double(early_[f * channels_ + c]) * early_[f * channels_ + c];
    const std::size_t strongest =
        static_cast<std::size_t>(std::max_element(energy.begin(), energy.end()) - energy.begin());
    for (std::size_t c = 0; c < channels_; ++c) {
        double shared = 0;
        for (std::size_t f = 0; f < frames; ++f)
            shared += double(early_[f * channels_ + c]) * early_[f * channels_ + strongest];
        const double scale = std::sqrt(energy[c] * energy[strongest]);
        if (c == strongest || (scale > 0 && shared / scale >= AgreeingCorrelation)) heard_.push_back(c);
    }
    if (fine_) {
        double peak = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            double sum = 0;
            for (std::size_t c : heard_) sum += early_[f * channels_ + c];
            peak = std::max(peak, std::fabs(sum / static_cast<double>(heard_.size())));
        }
        // Lifted only when quiet, and brought down only where full scale
        // would not hold it.
        if (peak > 0 && peak < LiftedPeak) lift_ = std::min(MaxLift, LiftedPeak / peak);
        if (peak > 32767) lift_ = 32767 / peak;
    }
    std::vector<float> early;
    early.swap(early_);
    mixInto(early.data(), frames);
}

void FrameMixer::mixInto(const float* frames, std::size_t count) {
    const double scale = lift_ / static_cast<double>(heard_.size());
    mono_.reserve(mono_.size() + count);
    for (std::size_t f = 0; f < count; ++f) {
        double sum = 0;
        for (std::size_t c : heard_) sum += frames[f * channels_ + c];
        const double value = std::round(sum * scale);
        mono_.push_back(static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0)));
    }
}

std::size_t FrameMixer::take(std::int16_t* out, std::size_t most) {
    const std::size_t got = std::min(most, mono_.size() - taken_);
    if (got > 0) std::memcpy(out, mono_.data() + taken_, got * sizeof(std::int16_t));
    taken_ += got;
    return got;
}

}  // namespace plor::decode
