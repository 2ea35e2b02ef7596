/*
 * Compresses 'hdmx' by predicting each glyph's pixel width from its advance and the units per em
 * and keeping only the actual width minus the prediction, in a variable-length bit code. The
 * compact form keeps the 8-byte header, then each record's pixel size and maximum width, then one
 * bit stream of all differences, record by record and glyph by glyph. Decoding needs the same
 * advances and units per em to recompute the predictions.
 */
#include "compact_hdmx.h"

#include <cstdlib>

#include <fmt/format.h>

#include "bit_reader.h"
#include "bit_writer.h"
#include "format_error.h"

namespace tarnwick::fonts {
namespace {

// A zero difference is one bit; others carry a sign and their size in unary, then the rest
// of the magnitude in that many bits.
void write_surprise(BitWriter& out, int surprise) {
  if (surprise == 0) {
    out.bit(false);
    return;
  }
  // For 5, binary 101: a 1, a 0 for the sign, two 1s and a 0 for the size, then the low bits 01,
  // seven bits in all.
  out.bit(true);
  out.bit(surprise < 0);
  const auto magnitude = static_cast<std::uint32_t>(std::abs(surprise));
  int bits = 0;
  while ((magnitude >> (bits + 1)) != 0) ++bits;  // magnitude has bits + 1 significant bits
  for (int i = 0; i < bits; ++i) out.bit(true);
  out.bit(false);
  out.bits(magnitude, bits);  // the top bit is implied
}

int read_surprise(BitReader& in) {
  if (!in.bit()) return 0;
  const bool negative = in.bit();
  int bits = 0;
  while (in.bit()) {
    // At most eight size bits are accepted, so magnitudes stop at 511.
    if (++bits > 8) throw FormatError("compact 'hdmx' difference out of range");
  }
  const auto magnitude = static_cast<int>((1u << bits) | in.bits(bits));
  return negative ? -magnitude : magnitude;
}

struct Header {
  std::uint16_t version;
  std::int16_t records;
  std::uint32_t record_size;
};

Header read_header(ByteReader& in, std::size_t glyph_count) {
  // Reads version, record count and record size; the check accepts record_size from glyph_count +
  // 2 to glyph_count + 5 and rejects a negative count.
  Header h{in.u16(), in.s16(), in.u32()};
  // A record is its size, its maximum width and a width per glyph, padded to four bytes.
  if (h.records < 0 || h.record_size < glyph_count + 2 || h.record_size > glyph_count + 5) {
    throw FormatError(fmt::format("'hdmx' header does not fit {} glyphs", glyph_count));
  }
  return h;
}

}  // namespace

std::vector<std::uint16_t> advance_widths(std::span<const std::uint8_t> hhea,
                                          std::span<const std::uint8_t> hmtx,
                                          std::size_t glyph_count) {
  if (hhea.size() < 36) throw FormatError("'hhea' is too short");
  // Offset 34 of 'hhea' is numberOfHMetrics; glyphs past the last full metric reuse its advance.
  const std::size_t metrics = read_u16_at(hhea, 34);
  if (metrics == 0 || metrics > glyph_count || hmtx.size() < 4 * metrics) {
    throw FormatError("'hmtx' does not match 'hhea'");
  }
  std::vector<std::uint16_t> widths(glyph_count);
  for (std::size_t i = 0; i < glyph_count; ++i)
    widths[i] = read_u16_at(hmtx, 4 * std::min(i, metrics - 1));
  return widths;
}

int predicted_width(int pixels, int advance, int units_per_em) {
  // Works in 64ths of a pixel with two roundings: 12 pixels, advance 1000 and 2048 units give 375
  // sixty-fourths, then (375 + 32) / 64 = 6.
  return ((64 * pixels * advance + units_per_em / 2) / units_per_em + 32) / 64;
}

Bytes encode_compact_hdmx(std::span<const std::uint8_t> hdmx,
                          const std::vector<std::uint16_t>& advances, int units_per_em) {
  ByteReader in(hdmx, "'hdmx'");
  const Header h = read_header(in, advances.size());
  ByteWriter out;
  out.u16(h.version);
  out.u16(static_cast<std::uint16_t>(h.records));
  out.u32(h.record_size);
  BitWriter bits;
  for (int r = 0; r < h.records; ++r) {
    // Records start after the 8-byte header at multiples of record_size, so the seek skips each
    // record's padding.
    in.seek(8 + std::size_t{h.record_size} * static_cast<std::size_t>(r));
    const std::uint8_t pixels = in.u8();
    out.u8(pixels);
    out.u8(in.u8());  // maxWidth
    for (const auto advance : advances) {
      write_surprise(bits, in.u8() - predicted_width(pixels, advance, units_per_em));
    }
  }
  out.bytes(bits.finish());
  return out.take();
}

Bytes decode_compact_hdmx(std::span<const std::uint8_t> compact,
                          const std::vector<std::uint16_t>& advances, int units_per_em) {
  ByteReader in(compact, "compact 'hdmx'");
  const Header h = read_header(in, advances.size());
  ByteWriter out;
  out.u16(h.version);
  out.u16(static_cast<std::uint16_t>(h.records));
  out.u32(h.record_size);
  std::vector<std::pair<std::uint8_t, std::uint8_t>> sizes;
  for (int r = 0; r < h.records; ++r) {
    const std::uint8_t pixel_size = in.u8();
    sizes.emplace_back(pixel_size, in.u8());
  }
  // The bit stream begins right after the last record's size pair and runs to the end of the
  // input.
  BitReader bits(compact.subspan(in.offset()));
  for (const auto& [pixel_size, max_width] : sizes) {
    const std::size_t start = out.size();
    out.u8(pixel_size);
    out.u8(max_width);
    for (const auto advance : advances) {
      const int width = predicted_width(pixel_size, advance, units_per_em) + read_surprise(bits);
      if (width < 0 || width > 255) throw FormatError("compact 'hdmx' width out of range");
      out.u8(static_cast<std::uint32_t>(width));
    }
    while (out.size() - start < h.record_size) out.u8(0);
  }
  // Only the padding of the final partial byte may follow the last difference; whole unread bytes
  // throw.
  if ((bits.position() + 7) / 8 != compact.size() - in.offset()) {
    throw FormatError("compact 'hdmx' has data after its last width");
  }
  return out.take();
}

}  // namespace tarnwick::fonts
