#pragma once

#include <cstdint>

#include "byte_io.h"

namespace tarnwick::fonts {

// The point triplets of the compact glyph format: a flag byte (on-curve bit and one of 128
// shapes of the coordinate step) and one to four bytes for the step itself.
struct TripletFlag {
  std::uint8_t flag;
  int data_bytes;
};

// Writes the step's data bytes and returns its flag byte.
std::uint8_t write_triplet(ByteWriter& data, int dx, int dy, bool on_curve);

// Reads a step's data bytes for `flag`.
void read_triplet(std::uint8_t flag, ByteReader& data, int& dx, int& dy, bool& on_curve);

}  // namespace tarnwick::fonts
