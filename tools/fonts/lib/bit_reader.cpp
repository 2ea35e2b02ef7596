/*
 * Reads a byte span as a bit stream, most significant bit of each byte first.
 */
#include "bit_reader.h"

#include "format_error.h"

namespace tarnwick::fonts {

bool BitReader::bit() {
  if (position_ >= std::uint64_t{data_.size()} * 8) {
    throw FormatError("compressed stream ends early");
  }
  // Position 10 reads byte 1 shifted right by 5, its third bit from the top.
  const bool value = ((data_[position_ / 8] >> (7 - position_ % 8)) & 1u) != 0;
  ++position_;
  return value;
}

std::uint32_t BitReader::bits(int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 1) | (bit() ? 1u : 0u);
  return value;
}

}  // namespace tarnwick::fonts
