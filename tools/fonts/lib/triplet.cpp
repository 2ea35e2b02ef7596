/*
 * Encodes one outline step (dx, dy) as a flag byte plus one to four data bytes and decodes it
 * again. write_triplet picks the first size class that fits: an x- or y-only step, then steps up
 * to 64, 768 and 4095 per axis, then two 16-bit values. read_triplet undoes this by flag range:
 * 0–9, 10–19, 20–83, 84–119, 120–123 and 124–127. Bit 7 marks an off-curve point.
 */
#include "triplet.h"

#include <cstdlib>

namespace tarnwick::fonts {
namespace {

constexpr std::uint8_t kOffCurve = 0x80;

// An odd flag means positive. Callers pass `flag >> 1` for y, so bit 1 carries y's sign.
int with_sign(int flag, int magnitude) { return (flag & 1) != 0 ? magnitude : -magnitude; }

}  // namespace

std::uint8_t write_triplet(ByteWriter& data, int dx, int dy, bool on_curve) {
  const int ax = std::abs(dx);
  const int ay = std::abs(dy);
  // Zero counts as positive.
  const int x_positive = dx < 0 ? 0 : 1;
  const int y_positive = dy < 0 ? 0 : 1;
  const int signs = x_positive + 2 * y_positive;
  const int curve = on_curve ? 0 : kOffCurve;
  // With dx == 0, bits 8–10 of ay go into the flag. For dy = -300 (0x12C) the data byte is 0x2C
  // and the flag is 2; reading gives (2 << 7) + 44 = 300, and the even flag makes it -300.
  if (dx == 0 && ay < 1280) {
    data.u8(static_cast<std::uint32_t>(ay & 0xFF));
    return static_cast<std::uint8_t>(curve + ((ay & 0xF00) >> 7) + y_positive);
  }
  if (dy == 0 && ax < 1280) {
    data.u8(static_cast<std::uint32_t>(ax & 0xFF));
    return static_cast<std::uint8_t>(curve + 10 + ((ax & 0xF00) >> 7) + x_positive);
  }
  // Both magnitudes are stored minus 1, so 1–64 fits in 6 bits: the low 4 bits go in the data byte
  // and the high 2 bits in the flag. For dx = 5, dy = -20 the data byte is 0x43 and the flag is 20
  // + 4 + 1 = 25.
  if (ax < 65 && ay < 65) {
    data.u8(static_cast<std::uint32_t>((((ax - 1) & 0xF) << 4) | ((ay - 1) & 0xF)));
    return static_cast<std::uint8_t>(curve + 20 + ((ax - 1) & 0x30) + (((ay - 1) & 0x30) >> 2) +
                                     signs);
  }
  // The flags form 3 x-high values × 3 y-high values × 4 sign pairs = 36. The reader splits them
  // with b0 / 12 and (b0 % 12) >> 2.
  if (ax < 769 && ay < 769) {
    data.u8(static_cast<std::uint32_t>((ax - 1) & 0xFF));
    data.u8(static_cast<std::uint32_t>((ay - 1) & 0xFF));
    return static_cast<std::uint8_t>(curve + 84 + 12 * (((ax - 1) & 0x300) >> 8) +
                                     (((ay - 1) & 0x300) >> 6) + signs);
  }
  // Two 12-bit magnitudes are packed into three bytes, with the signs alone in the flag.
  if (ax < 4096 && ay < 4096) {
    data.u8(static_cast<std::uint32_t>(ax >> 4));
    data.u8(static_cast<std::uint32_t>(((ax & 0xF) << 4) | (ay >> 8)));
    data.u8(static_cast<std::uint32_t>(ay & 0xFF));
    return static_cast<std::uint8_t>(curve + 120 + signs);
  }
  data.u16(static_cast<std::uint32_t>(ax));
  data.u16(static_cast<std::uint32_t>(ay));
  return static_cast<std::uint8_t>(curve + 124 + signs);
}

void read_triplet(std::uint8_t flag_byte, ByteReader& data, int& dx, int& dy, bool& on_curve) {
  // Bit 7 is masked off so that the ranges below see only the 7-bit shape number.
  on_curve = (flag_byte & kOffCurve) == 0;
  const int flag = flag_byte & 0x7F;
  if (flag < 10) {
    dx = 0;
    dy = with_sign(flag, ((flag & 14) << 7) + data.u8());
  } else if (flag < 20) {
    dx = with_sign(flag, (((flag - 10) & 14) << 7) + data.u8());
    dy = 0;
  } else if (flag < 84) {
    const int b0 = flag - 20;
    const int b1 = data.u8();
    dx = with_sign(flag, 1 + (b0 & 0x30) + (b1 >> 4));
    dy = with_sign(flag >> 1, 1 + ((b0 & 0x0C) << 2) + (b1 & 0x0F));
  } else if (flag < 120) {
    const int b0 = flag - 84;
    const int b1 = data.u8();
    const int b2 = data.u8();
    dx = with_sign(flag, 1 + ((b0 / 12) << 8) + b1);
    dy = with_sign(flag >> 1, 1 + (((b0 % 12) >> 2) << 8) + b2);
  } else if (flag < 124) {
    const int b1 = data.u8();
    const int b2 = data.u8();
    const int b3 = data.u8();
    dx = with_sign(flag, (b1 << 4) + (b2 >> 4));
    dy = with_sign(flag >> 1, ((b2 & 0x0F) << 8) + b3);
  } else {
    const int x = data.u16();
    const int y = data.u16();
    dx = with_sign(flag, x);
    dy = with_sign(flag >> 1, y);
  }
}

}  // namespace tarnwick::fonts
