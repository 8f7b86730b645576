// What a candidate's copy is: a written page, a recording of what was keyed,
// or a log of the key's events. A recording is known by its name's
// extension or, whatever its name, by its first bytes; a key log by its
// first line that holds anything, past comments (`down 120`, `up 180`, or
// `MARK,120`, `SPACE,60`). The first bytes are read as the decoder reads
// them (decode::sniffInput), so a copy is graded as what --decode takes it
// for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode/decode_input.hpp"

namespace plor {

enum class CopyKind : std::uint8_t { Written, Recording, KeyLog };

/// How many first bytes copyKindOf needs to see, at most.
inline constexpr std::size_t CopyHeadBytes = decode::SniffBytes;

/// The most bytes of a recording or key log graded as a sending: it is held
/// whole for the grading.
inline constexpr std::uint64_t MaxKeyedCopyBytes = std::uint64_t{2} << 30;

/// The kind of the copy named `name` whose first bytes are `head` (fewer
/// when the copy is shorter).
[[nodiscard]] CopyKind copyKindOf(std::string_view name, std::string_view head);

}  // namespace plor
