// The second half of the decoder: a key timeline (marks and gaps with their
// lengths, from the audio or from a key log) read into elements, gaps and
// characters.
//
// Nothing about the speed is given: the dits and dahs are told apart on a
// log scale, the unit is followed along the sending (a window of marks
// either side), and the three kinds of gap are learnt from the gaps
// themselves against that unit, so that Farnsworth spacing and a fist's own
// spacing need no setting. A code that is no character is repaired to the
// nearest one: an ambiguous element called the other way, else the letters
// it runs together read as a prosign.
#pragma once

#include <vector>

#include "decode/decoding.hpp"

namespace plor::decode {

/// What a model that decided the key's states together with the characters
/// took a span of the timeline for: a dit, a dah, a gap inside a character,
/// or a gap that ends one (between characters or words).
enum class SpanKind : unsigned char { Dit, Dah, ElementGap, EndGap };

/// Reads `timeline` (spans in order of time, marks and gaps alternating;
/// gaps before the first and after the last mark may stand) into a
/// decoding; `toneHz` is kept in it. A timeline without a mark is found to
/// hold nothing. `spanKinds`, when it holds one kind a span, is what such a
/// model decided: a gap it ended a character with is not read as one inside
/// a character, however short; everything else is learnt from the lengths.
[[nodiscard]] Decoding readTimeline(std::vector<KeySpan> timeline, double toneHz,
                                    const std::vector<SpanKind>& spanKinds = {});

}  // namespace plor::decode
