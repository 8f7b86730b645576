// The key's searches: the segmentation of a frame model into marks and gaps
// that scores best under the duration priors, each search a function of its
// own behind one signature, and the piece splitting that runs a search over
// a long recording's pieces at once.
//
//   searchMarksAndGaps  two states, a mark or a gap, under the priors of any
//                       mark and any gap: the first run, which learns the
//                       lengths;
//   searchCharacters    the place in the tree of codes in the state, so that
//                       the key's states and the characters they make are
//                       decided together: the second run, which decides.
//
// Both prune: a span of starts that cannot win is passed over by a bound
// (exact), and the character search drops the states a beam behind the best
// at a frame. The tests hold each to an exhaustive search on short inputs.
#pragma once

#include <cstddef>
#include <vector>

#include "decode/decoding.hpp"
#include "decode/duration_priors.hpp"
#include "decode/frame_model.hpp"
#include "decode/key_detector.hpp"
#include "decode/morse_reader.hpp"

namespace plor::decode {

/// What a mark costs beyond its prior: the duration model counts no
/// characters, and without it a blip of noise that splits the gap between
/// two characters into two gaps inside one would cost nothing but its
/// length's prior. The character model keeps it: a blip that turns one
/// character into another costs no character's prior (3 or 7 made it worse
/// at -9 dB).
inline constexpr double MarkPenalty = 5;

/// How far below the best state of its kind (gap or mark) at a frame a
/// state of the character model may fall and still be followed.
inline constexpr double Beam = 10;

/// The share of the prosigns among the characters keyed: rare, but not so
/// rare that a clear one is read as letters.
inline constexpr double ProsignShare = 0.02;

/// A search: the timeline of `model`'s frames that scores best, each
/// segment's prior by its length against the local unit `unitFrames[t]`;
/// a mark is at most `priors.mostMark` frames, and a gap longer than
/// `priors.mostGap` costs the prior's tail. The cells of coherent sums are
/// sized by `cellUnit` frames a unit, when given (a piece of a recording
/// takes the whole recording's), or else by the unit at the middle frame.
/// `kinds`, when given, is set to what the search took each span for
/// (left empty by a search that tells no kinds).
using KeySearch = std::vector<KeySpan> (*)(const FrameModel& model, const std::vector<double>& unitFrames,
                                           const KeyPriors& priors, double frameSeconds, double cellUnit,
                                           std::vector<SpanKind>* kinds);

std::vector<KeySpan> searchMarksAndGaps(const FrameModel& model, const std::vector<double>& unitFrames,
                                        const KeyPriors& priors, double frameSeconds, double cellUnit,
                                        std::vector<SpanKind>* kinds);

std::vector<KeySpan> searchCharacters(const FrameModel& model, const std::vector<double>& unitFrames,
                                      const KeyPriors& priors, double frameSeconds, double cellUnit,
                                      std::vector<SpanKind>* kinds);

/// Each node's log prior where a character ends: the characters alike, the
/// prosigns alike (ProsignShare of all); minus infinity at a node that is
/// no character.
std::vector<double> characterEndPriors();

/// `search` over the pieces of `reading`'s long gaps, at once, or over the
/// whole in one run, and the pieces' kept frames joined into one timeline;
/// `unitSeconds` is the reading's unit, which sizes the pieces.
std::vector<KeySpan> decideInPieces(KeySearch search, const FrameModel& model, const std::vector<double>& unitFrames,
                                    const KeyPriors& priors, double frameSeconds, const std::vector<KeySpan>& reading,
                                    double unitSeconds, Segmentation segmentation, std::vector<SpanKind>* kinds);

}  // namespace plor::decode
