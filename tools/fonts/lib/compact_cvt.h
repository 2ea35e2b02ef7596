#pragma once

#include <span>

#include "byte_io.h"

namespace tarnwick::fonts {

// The compact 'cvt ': a count, then each value as its difference from the one before, in one
// byte for small differences, two for medium ones and a code plus a word otherwise.
Bytes encode_compact_cvt(std::span<const std::uint8_t> cvt);
Bytes decode_compact_cvt(std::span<const std::uint8_t> compact);

}  // namespace tarnwick::fonts
