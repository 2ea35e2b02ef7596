#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "adaptive_huffman.h"
#include "byte_io.h"

namespace tarnwick::fonts::lzcomp {

// Shared by the LZCOMP encoder and decoder: constants, the preloaded dictionary and the three
// models with the way copies are spelt in their symbols.

inline constexpr int kLengthWidth = 3;    // bits of a length symbol: a flag and two value bits
inline constexpr int kDistanceWidth = 3;  // bits of a distance symbol
inline constexpr int kMinLength = 2;
inline constexpr int kMinLengthFar = 3;
inline constexpr std::size_t kFarDistance = 512;  // gaps from here on need three bytes
inline constexpr int kMinDistance = 1;
inline constexpr std::uint32_t kMaxLength = 0xFFFFFF;

// The fixed history that precedes every stream.
std::span<const std::uint8_t> preload();

// Number of distance ranges for a stream of `length` bytes.
int distance_ranges_for(std::size_t length);

struct Models {
  explicit Models(std::size_t length);

  int ranges;
  int dup2;  // first of the three one-byte copies from 2, 4 and 6 back
  AdaptiveHuffman symbols;
  AdaptiveHuffman lengths;
  AdaptiveHuffman distances;
};

// A copy's distance counts from the last byte of its source to the first byte it writes, so
// source and copy never overlap; one-byte repeats have the three symbols of their own.
inline std::size_t gap_for(std::size_t distance, std::size_t length) {
  return distance - length + 1;
}
inline std::size_t source_distance(std::size_t gap, std::size_t length) { return gap + length - 1; }
inline std::size_t min_copy_length(std::size_t gap) {
  return gap >= kFarDistance ? kMinLengthFar : kMinLength;
}

// Number of distance symbols a copy with `gap` needs.
int distance_digits(std::size_t gap);

}  // namespace tarnwick::fonts::lzcomp
