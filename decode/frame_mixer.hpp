// From a reader's frames to the decoder's mono 16-bit samples: which
// channels are heard, and how loud.
//
// The channels are chosen on the first seconds (ChoiceSeconds, or longer
// while they are silence, up to about three minutes of mono): the
// strongest channel, and with it every channel that agrees with it (their
// correlation at least AgreeingCorrelation), averaged. A stereo recording
// of one source is mixed, which halves the noise that is not shared; a
// channel that is another's inverse, or another receiver, is left out
// rather than cancel or blur the strongest.
//
// Samples finer than 16 bits (float, 24 and 32-bit integers, the lossy
// formats decoded to float) are lifted, when the first seconds are quiet,
// until their peak stands at LiftedPeak: a float recording 40 dB down keeps
// the resolution it has rather than the 16 bits' few steps. Louder
// passages later are held at full scale. 8 and 16-bit samples keep their
// level as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plor::decode {

/// The seconds on which the channels and the lift are chosen.
inline constexpr double ChoiceSeconds = 4;
/// The least correlation with the strongest channel at which a channel
/// is mixed with it.
inline constexpr double AgreeingCorrelation = 0.5;
/// The peak of the first seconds after the lift: a quarter of full scale,
/// so that a passage 12 dB louder still fits.
inline constexpr double LiftedPeak = 8192;
/// The most a recording is lifted: 96 dB, past which it is silence.
inline constexpr double MaxLift = 65536;

class FrameMixer {
public:
    /// Frames of `channels` samples at `rate`, finer than 16 bits when
    /// `fine`; every sample is scaled so that 16 bits' full scale is 32768.
    FrameMixer(int channels, int rate, bool fine);

    /// Takes `count` interleaved frames.
    void push(const float* frames, std::size_t count);
    /// No more frames come: the choice is made on what came.
    void end();
    /// Moves up to `most` mono samples that are ready into `out`.
    [[nodiscard]] std::size_t take(std::int16_t* out, std::size_t most);
    /// Whether samples wait to be taken.
    bool ready() const { return taken_ < mono_.size(); }

    /// What was chosen, once it was: the channels mixed, and the lift.
    const std::vector<std::size_t>& heard() const { return heard_; }
    double lift() const { return lift_; }

private:
    void choose();
    void mixInto(const float* frames, std::size_t count);

    std::size_t channels_;
    bool fine_;
    std::size_t choiceFrames_;
    std::size_t wantedFrames_;  // ChoiceSeconds of frames
    std::vector<float> early_;  // the first frames, until the choice
    float earlyPeak_ = 0;
    bool chosen_ = false;
    std::vector<std::size_t> heard_;  // the channels mixed
    double lift_ = 1;
    std::vector<std::int16_t> mono_;  // samples ready
    std::size_t taken_ = 0;
};

}  // namespace plor::decode
