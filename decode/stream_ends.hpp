// Whether an encoded stream ends whole, told from its last bytes: the
// formats whose headers give no exact length (Ogg, by its pages; MPEG
// audio, by its frames) show a cut in how their last page or frame ends.
#pragma once

#include <cstddef>

#include "decode/byte_source.hpp"

namespace plor::decode {

/// The last bytes these checks look at: those a pipe keeps.
inline constexpr std::size_t StreamEndBytes = LastBytesKept;

/// True when the last Ogg page in `tail` is complete, ends the bytes and
/// is marked the end of its stream.
[[nodiscard]] bool oggEndsWhole(Bytes tail);

/// True when `head` begins as MPEG audio does: an ID3v2 tag, or a frame.
[[nodiscard]] bool looksLikeMpeg(Bytes head);

/// True when the MPEG audio frames in `tail`, followed from the first run
/// of them found, end at its end (or at an ID3v1 tag there), not inside a
/// frame; true too when no run of frames is found, as nothing is known.
[[nodiscard]] bool mpegEndsWhole(Bytes tail);

}  // namespace plor::decode
