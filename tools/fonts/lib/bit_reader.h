#pragma once

#include <cstdint>
#include <span>

namespace tarnwick::fonts {

// Reads bits most significant first; reading past the end throws FormatError.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool bit();
  std::uint32_t bits(int count);
  std::uint64_t position() const { return position_; }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t position_ = 0;
};

}  // namespace tarnwick::fonts
