/*
 * Builds the fixed preload and the sizing rules shared by the encoder and decoder: how many
 * distance ranges a stream length needs, how many digits a gap needs, and the alphabet size of
 * each model.
 */
#include "lzcomp_model.h"

#include <array>

namespace tarnwick::fonts::lzcomp {
namespace {

// 7168 bytes: 3072 two-byte pairs, then 1024 single bytes.
constexpr std::size_t kPreloadSize = 2 * 32 * 96 + 4 * 256;

// Small 16-bit values first (the bytes of typical glyph and metric data), then every byte
// value four times over.
constexpr std::array<std::uint8_t, kPreloadSize> make_preload() {
  std::array<std::uint8_t, kPreloadSize> out{};
  std::size_t i = 0;
  for (int high = 0; high < 32; ++high) {
    for (int low = 0; low < 96; ++low) {
      out[i++] = static_cast<std::uint8_t>(high);
      out[i++] = static_cast<std::uint8_t>(low);
    }
  }
  for (int value = 0; value < 256; ++value) {
    for (int k = 0; k < 4; ++k) out[i++] = static_cast<std::uint8_t>(value);
  }
  return out;
}

constexpr auto kPreload = make_preload();

}  // namespace

std::span<const std::uint8_t> preload() { return kPreload; }

// Smallest r with 8^r ≥ length; 100 bytes tries 8 and 64, then stops at 3 with 512.
int distance_ranges_for(std::size_t length) {
  int ranges = 1;
  while (std::size_t{kMinDistance} + (std::size_t{1} << (kDistanceWidth * ranges)) - 1 < length) {
    ++ranges;
  }
  return ranges;
}

// Counts the three-bit digits of gap - 1; gap 100 gives 99, which needs 3 digits.
int distance_digits(std::size_t gap) {
  const std::size_t value = gap - kMinDistance;
  int digits = 1;
  while ((value >> (kDistanceWidth * digits)) != 0) ++digits;
  return digits;
}

// The symbol model has 256 literals, 8 copy symbols per range, and then the three one-byte repeats
// starting at dup2.
Models::Models(std::size_t length)
    : ranges(distance_ranges_for(length)),
      dup2(256 + (1 << kLengthWidth) * ranges),
      symbols(dup2 + 3),
      lengths(1 << kLengthWidth),
      distances(1 << kDistanceWidth) {}

}  // namespace tarnwick::fonts::lzcomp
