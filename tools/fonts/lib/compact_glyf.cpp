/*
 * Converts 'glyf' with its 'loca' index to a compact glyph stream and back. The encoder cuts
 * glyphs at the loca offsets and writes a signed contour count per glyph, 0 for empty, -1 for
 * composite, positive for simple, then that glyph's data, while instruction programs go whole to a
 * separate code stream. The decoder walks the stream in the same order, pulls programs from the
 * code stream, reserializes each glyph and rebuilds loca from the output sizes. Both streams must
 * be used up exactly.
 */
#include "compact_glyf.h"

#include <fmt/format.h>

#include "compact_int.h"
#include "format_error.h"
#include "glyph.h"
#include "triplet.h"

namespace tarnwick::fonts {
namespace {

std::vector<std::uint32_t> read_loca(std::span<const std::uint8_t> loca, bool long_offsets,
                                     std::size_t glyph_count, std::size_t glyf_size) {
  // Short offsets hold half the byte offset, hence the doubling; each entry must lie within 'glyf'
  // and not fall below the one before.
  const std::size_t entry = long_offsets ? 4 : 2;
  if (loca.size() < (glyph_count + 1) * entry)
    throw FormatError("'loca' is shorter than the glyph count");
  std::vector<std::uint32_t> offsets(glyph_count + 1);
  for (std::size_t i = 0; i <= glyph_count; ++i) {
    offsets[i] = long_offsets ? read_u32_at(loca, 4 * i) : 2u * read_u16_at(loca, 2 * i);
    if (offsets[i] > glyf_size || (i > 0 && offsets[i] < offsets[i - 1])) {
      throw FormatError(fmt::format("'loca' entry {} is out of order or past 'glyf'", i));
    }
  }
  return offsets;
}

// The whole program goes to the code stream: the push stream stays empty, so the decoder
// rebuilds the program byte for byte.
void write_program(ByteWriter& glyf, CompactGlyf& out, std::span<const std::uint8_t> program) {
  // The first 255UShort is the push count, always zero here, and the second the program length.
  write_255ushort(glyf, 0);
  write_255ushort(glyf, static_cast<std::uint32_t>(program.size()));
  out.code.insert(out.code.end(), program.begin(), program.end());
}

void encode_simple(ByteWriter& glyf, CompactGlyf& out, const SimpleGlyph& g) {
  glyf.u16(static_cast<std::uint16_t>(g.end_points.size()));
  // Contour ends as differences, the first one from zero.
  int previous_end = 0;
  for (const auto end : g.end_points) {
    write_255ushort(glyf, static_cast<std::uint32_t>(end - previous_end));
    previous_end = end;
  }
  ByteWriter data;
  int x = 0, y = 0;
  for (const auto& p : g.points) {
    // write_triplet appends the coordinate bytes to data and returns the flag byte; all flags go
    // to glyf first and the coordinate bytes after them, the order in which the decoder reads.
    glyf.u8(write_triplet(data, p.x - x, p.y - y, p.on_curve));
    x = p.x;
    y = p.y;
  }
  glyf.bytes(data.buffer());
  write_program(glyf, out, g.instructions);
}

}  // namespace

CompactGlyf encode_compact_glyf(std::span<const std::uint8_t> glyf,
                                std::span<const std::uint8_t> loca, bool long_offsets,
                                std::size_t glyph_count) {
  const auto offsets = read_loca(loca, long_offsets, glyph_count, glyf.size());
  CompactGlyf out;
  ByteWriter compact;
  for (std::size_t i = 0; i < glyph_count; ++i) {
    // Each glyph is the bytes between its loca entry and the next.
    const Glyph glyph = parse_glyph(glyf.subspan(offsets[i], offsets[i + 1] - offsets[i]));
    if (std::holds_alternative<EmptyGlyph>(glyph)) {
      compact.u16(0);
    } else if (const auto* simple = std::get_if<SimpleGlyph>(&glyph)) {
      encode_simple(compact, out, *simple);
    } else {
      const auto& g = std::get<CompositeGlyph>(glyph);
      // 0xFFFF reads back as -1 in the decoder's signed count; the bounding box follows, then the
      // component records copied unchanged.
      compact.u16(0xFFFF);
      compact.u16(static_cast<std::uint16_t>(g.x_min));
      compact.u16(static_cast<std::uint16_t>(g.y_min));
      compact.u16(static_cast<std::uint16_t>(g.x_max));
      compact.u16(static_cast<std::uint16_t>(g.y_max));
      compact.bytes(g.components);
      if (g.has_instructions) write_program(compact, out, g.instructions);
    }
  }
  out.glyf = compact.take();
  return out;
}

namespace {

Bytes read_program(ByteReader& glyf, ByteReader& code) {
  // Only the zero push count that write_program produces is accepted.
  if (read_255ushort(glyf) != 0) {
    throw FormatError(
        "compact glyph pushes values through the push stream, which is not supported");
  }
  // Programs are taken from the code stream at its current position, so they must be read in glyph
  // order.
  const auto program = code.bytes(read_255ushort(glyf));
  return Bytes(program.begin(), program.end());
}

SimpleGlyph decode_simple(ByteReader& glyf, ByteReader& code, int contours) {
  SimpleGlyph g;
  std::uint32_t end = 0;
  for (int c = 0; c < contours; ++c) {
    const std::uint16_t step = read_255ushort(glyf);
    // A zero step after the first contour would repeat the previous end; the first may be zero, a
    // one-point contour.
    if (step == 0 && c > 0) throw FormatError("compact glyph has an empty contour");
    end += step;
    if (end > 0xFFFF) throw FormatError("compact glyph has too many points");
    g.end_points.push_back(static_cast<std::uint16_t>(end));
  }
  // The last end point is the last point index, so end + 1 flags follow, one per point.
  const auto flags = glyf.bytes(end + 1);
  int x = 0, y = 0;
  for (const std::uint8_t flag : flags) {
    int dx = 0, dy = 0;
    bool on_curve = true;
    read_triplet(flag, glyf, dx, dy, on_curve);
    x += dx;
    y += dy;
    g.points.push_back({x, y, on_curve});
  }
  g.instructions = read_program(glyf, code);
  return g;
}

}  // namespace

PlainGlyf decode_compact_glyf(const CompactGlyf& compact, bool long_offsets,
                              std::size_t glyph_count) {
  ByteReader glyf(compact.glyf, "compact 'glyf'");
  ByteReader code(compact.code, "glyph code stream");
  if (!compact.push.empty()) throw FormatError("push stream is not empty; it is not supported");
  ByteWriter out;
  ByteWriter loca;
  const auto write_offset = [&] {
    if (long_offsets) {
      loca.u32(static_cast<std::uint32_t>(out.size()));
    } else {
      // Short entries store the offset halved, so output beyond 131071 bytes throws; padding to
      // two keeps every offset even.
      if (out.size() / 2 > 0xFFFF) throw FormatError("glyphs too large for short 'loca' offsets");
      loca.u16(static_cast<std::uint32_t>(out.size() / 2));
    }
  };
  for (std::size_t i = 0; i < glyph_count; ++i) {
    write_offset();
    const std::int16_t contours = glyf.s16();
    Glyph glyph;
    if (contours == 0) {
      glyph = EmptyGlyph{};
    } else if (contours > 0) {
      glyph = decode_simple(glyf, code, contours);
    } else if (contours == -1) {
      CompositeGlyph g;
      g.x_min = glyf.s16();
      g.y_min = glyf.s16();
      g.x_max = glyf.s16();
      g.y_max = glyf.s16();
      // composite_records_length scans the remaining compact bytes for where the component records
      // end and whether they request instructions; the reader then advances by that length.
      const std::size_t start = glyf.offset();
      const auto rest = std::span<const std::uint8_t>(compact.glyf).subspan(start);
      const std::size_t length = composite_records_length(rest, &g.has_instructions);
      const auto records = glyf.bytes(length);
      g.components.assign(records.begin(), records.end());
      if (g.has_instructions) g.instructions = read_program(glyf, code);
      glyph = std::move(g);
    } else {
      throw FormatError(fmt::format("compact glyph {} has {} contours", i, contours));
    }
    out.bytes(serialize_glyph(glyph, true));
    out.pad_to(long_offsets ? 4 : 2);
  }
  // One more offset after the last glyph gives loca its glyph_count + 1 entries.
  write_offset();
  if (!glyf.at_end()) throw FormatError("compact 'glyf' has data after the last glyph");
  if (!code.at_end()) throw FormatError("glyph code stream has data after the last glyph");
  return {out.take(), loca.take()};
}

}  // namespace tarnwick::fonts
