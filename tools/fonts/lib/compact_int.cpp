/*
 * Writes and reads 16-bit unsigned values in the 255UShort form, where three lead codes select a
 * byte offset from 253, a byte offset from 506, or a full word.
 */
#include "compact_int.h"

#include <stdexcept>

namespace tarnwick::fonts {
namespace {
constexpr std::uint8_t kWordCode = 253;
constexpr std::uint8_t kOneMoreByteCode2 = 254;
constexpr std::uint8_t kOneMoreByteCode1 = 255;
constexpr std::uint32_t kLowestUCode = 253;
}  // namespace

void write_255ushort(ByteWriter& out, std::uint32_t value) {
  if (value > 0xFFFF) throw std::out_of_range("255UShort value above 65535");
  if (value < kLowestUCode) {
    out.u8(value);
  } else if (value < 2 * kLowestUCode) {
    out.u8(kOneMoreByteCode1);
    out.u8(value - kLowestUCode);
  } else if (value < 2 * kLowestUCode + 256) {
    // 600 lies in 506 to 761, so it is written as 254 then 94.
    out.u8(kOneMoreByteCode2);
    out.u8(value - 2 * kLowestUCode);
  } else {
    out.u8(kWordCode);
    out.u16(value);
  }
}

std::uint16_t read_255ushort(ByteReader& in) {
  const std::uint8_t code = in.u8();
  switch (code) {
    case kWordCode:
      return in.u16();
    case kOneMoreByteCode1:
      return static_cast<std::uint16_t>(in.u8() + kLowestUCode);
    case kOneMoreByteCode2:
      return static_cast<std::uint16_t>(in.u8() + 2 * kLowestUCode);
    // Any code below 253 is the value itself.
    default:
      return code;
  }
}

}  // namespace tarnwick::fonts
