#pragma once

#include <cstdint>

#include "byte_io.h"

namespace tarnwick::fonts {

// The 255UShort form of MicroType Express: one byte below 253, three bytes at most.
void write_255ushort(ByteWriter& out, std::uint32_t value);
std::uint16_t read_255ushort(ByteReader& in);

}  // namespace tarnwick::fonts
