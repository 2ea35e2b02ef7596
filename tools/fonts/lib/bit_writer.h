#pragma once

#include <cstdint>

#include "byte_io.h"

namespace tarnwick::fonts {

// Packs bits most significant first; the last byte is padded with zero bits.
class BitWriter {
 public:
  void bit(bool value);
  // The low `count` bits of `value`, most significant first.
  void bits(std::uint32_t value, int count);
  // Bytes so far, with the open byte padded.
  Bytes finish() const;
  std::uint64_t bit_count() const { return bit_count_; }

 private:
  Bytes out_;
  std::uint64_t bit_count_ = 0;
};

}  // namespace tarnwick::fonts
