/*
 * Packs bits into a growing byte buffer, most significant bit first, opening a zeroed byte at
 * every eighth bit so unset bits and the padding of the last byte stay zero.
 */
#include "bit_writer.h"

namespace tarnwick::fonts {

void BitWriter::bit(bool value) {
  if (bit_count_ % 8 == 0) out_.push_back(0);
  if (value) out_.back() |= static_cast<std::uint8_t>(0x80u >> (bit_count_ % 8));
  ++bit_count_;
}

void BitWriter::bits(std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) bit(((value >> i) & 1u) != 0);
}

Bytes BitWriter::finish() const { return out_; }

}  // namespace tarnwick::fonts
