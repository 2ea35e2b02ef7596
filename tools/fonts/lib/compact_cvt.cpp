/*
 * Encodes the 'cvt ' table, a list of big-endian signed 16-bit values, as a count followed by each
 * value's difference from the one before, and decodes it back. Differences wrap modulo 65536 on
 * both sides, so any pair of neighbours round-trips.
 */
#include "compact_cvt.h"

#include <cstdlib>

#include "format_error.h"

namespace tarnwick::fonts {
namespace {

constexpr int kWordCode = 238;
constexpr int kNegative0 = 239;  // 239 to 247: negative, high part 0 to 8
constexpr int kPositive1 = 248;  // 248 to 255: positive, high part 1 to 8
constexpr int kStep = 238;

void write_delta(ByteWriter& out, int delta) {
  const int magnitude = std::abs(delta);
  if (delta >= 0 && delta < kStep) {
    out.u8(static_cast<std::uint32_t>(delta));
  } else if (delta > 0 && magnitude < kStep * 9) {
    // Positives from 238 to 2141 take a code from 248 and the remainder; 300 is 1 times 238 plus
    // 62, so it becomes 248 then 62.
    out.u8(static_cast<std::uint32_t>(kPositive1 + magnitude / kStep - 1));
    out.u8(static_cast<std::uint32_t>(magnitude % kStep));
  } else if (delta < 0 && magnitude < kStep * 9) {
    // Negatives down to -2141 take a code from 239; -100 becomes 239 then 100.
    out.u8(static_cast<std::uint32_t>(kNegative0 + magnitude / kStep));
    out.u8(static_cast<std::uint32_t>(magnitude % kStep));
  } else {
    out.u8(kWordCode);
    out.u16(static_cast<std::uint16_t>(delta));
  }
}

int read_delta(ByteReader& in) {
  const int code = in.u8();
  if (code < kWordCode) return code;
  if (code == kWordCode) return in.s16();
  // Code 255 with 237 gives 238 times 8 plus 237, which is 2141, the largest two-byte positive.
  if (code >= kPositive1) return kStep * (code - kPositive1 + 1) + in.u8();
  return -(kStep * (code - kNegative0) + in.u8());
}

}  // namespace

Bytes encode_compact_cvt(std::span<const std::uint8_t> cvt) {
  if (cvt.size() % 2 != 0) throw FormatError("'cvt ' has an odd length");
  ByteWriter out;
  const std::size_t count = cvt.size() / 2;
  out.u16(static_cast<std::uint32_t>(count));
  int previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int value = static_cast<std::int16_t>(read_u16_at(cvt, 2 * i));
    // Going from 32767 to -32768 gives a difference of 1 after the cast; the decoder's own cast
    // turns 32768 back into -32768.
    write_delta(out, static_cast<std::int16_t>(value - previous));
    previous = value;
  }
  return out.take();
}

Bytes decode_compact_cvt(std::span<const std::uint8_t> compact) {
  ByteReader in(compact, "compact 'cvt '");
  const std::uint16_t count = in.u16();
  ByteWriter out;
  int value = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    value = static_cast<std::int16_t>(value + read_delta(in));
    out.u16(static_cast<std::uint16_t>(value));
  }
  if (!in.at_end()) throw FormatError("compact 'cvt ' has data after its last value");
  return out.take();
}

}  // namespace tarnwick::fonts
