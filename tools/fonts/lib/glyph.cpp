/*
 * Decodes one TrueType 'glyf' entry into an empty, simple or composite glyph, and encodes such a
 * glyph back into bytes. parse_glyph reads the ten-byte header of contour count and box. A
 * positive count goes to parse_simple, which turns flags and deltas into absolute points. A
 * negative count has its component records measured by composite_records_length and kept verbatim.
 * serialize_glyph writes the same layout back, but re-encodes a simple glyph's points as fresh
 * deltas, short forms and flag runs, so its bytes can differ from the input it was parsed from.
 */
#include "glyph.h"

#include <algorithm>
#include <cstdlib>

#include "format_error.h"

namespace tarnwick::fonts {
namespace {

// Bits of a simple glyph's per-point flag byte. A SameOrPositive bit means "positive" when its
// Short bit is set, and "same as the previous point" when it is clear.
constexpr std::uint8_t kOnCurve = 0x01;
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kRepeat = 0x08;
constexpr std::uint8_t kXSameOrPositive = 0x10;
constexpr std::uint8_t kYSameOrPositive = 0x20;
constexpr std::uint8_t kOverlapSimple = 0x40;

// Bits of a composite record's flags word; they set the record's length and say whether more
// records or instructions follow.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;
constexpr std::uint16_t kHaveInstructions = 0x0100;

// Reads end points, then instructions, then flags, then every x delta before every y delta. The
// point count is the last end point plus one, so end points 3 and 7 give 8 points. The caller
// passes contours > 0, which keeps back() valid.
SimpleGlyph parse_simple(ByteReader& in, int contours) {
  SimpleGlyph glyph;
  for (int i = 0; i < contours; ++i) {
    const std::uint16_t end = in.u16();
    // Requiring strictly increasing end points rejects duplicates, so the last end point really is
    // the largest.
    if (!glyph.end_points.empty() && end <= glyph.end_points.back()) {
      throw FormatError("glyph contour end points do not increase");
    }
    glyph.end_points.push_back(end);
  }
  const std::size_t count = glyph.end_points.back() + std::size_t{1};
  const auto instructions = in.bytes(in.u16());
  glyph.instructions.assign(instructions.begin(), instructions.end());
  std::vector<std::uint8_t> flags;
  // A flag with kRepeat is followed by a byte of extra copies; 0x09 then 3 adds four entries of
  // 0x09.
  while (flags.size() < count) {
    const std::uint8_t flag = in.u8();
    flags.push_back(flag);
    if ((flag & kRepeat) != 0) {
      for (int r = in.u8(); r > 0; --r) flags.push_back(flag);
    }
  }
  // A run that overshoots the point count leaves more flags than points, which is rejected here
  // rather than truncated.
  if (flags.size() != count) throw FormatError("glyph flag repeat runs past the last point");
  glyph.overlap_flag = (flags[0] & kOverlapSimple) != 0;
  glyph.points.resize(count);
  int x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t f = flags[i];
    if ((f & kXShort) != 0) {
      // Short form: one unsigned byte, with the sign taken from the SameOrPositive bit. Long form:
      // with that bit set the delta is 0, with it clear a signed 16-bit delta follows. Coordinates
      // accumulate, so each stored point is absolute.
      x += (f & kXSameOrPositive) != 0 ? in.u8() : -int{in.u8()};
    } else if ((f & kXSameOrPositive) == 0) {
      x += in.s16();
    }
    glyph.points[i].x = x;
    glyph.points[i].on_curve = (f & kOnCurve) != 0;
  }
  int y = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t f = flags[i];
    if ((f & kYShort) != 0) {
      y += (f & kYSameOrPositive) != 0 ? in.u8() : -int{in.u8()};
    } else if ((f & kYSameOrPositive) == 0) {
      y += in.s16();
    }
    glyph.points[i].y = y;
  }
  return glyph;
}

}  // namespace

// Steps over each record: flags, glyph index, two 1- or 2-byte arguments, then 0, 2, 4 or 8 bytes
// of transform. It stops after the first record without kMoreComponents. Instructions are reported
// if any record asks for them. The returned offset is where the instruction length would start.
std::size_t composite_records_length(std::span<const std::uint8_t> data, bool* has_instructions) {
  ByteReader in(data, "composite glyph");
  bool instructions = false;
  std::uint16_t flags = 0;
  do {
    flags = in.u16();
    in.skip(2);  // glyph index
    in.skip((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHaveScale) != 0) {
      in.skip(2);
    } else if ((flags & kHaveXYScale) != 0) {
      in.skip(4);
    } else if ((flags & kHaveTwoByTwo) != 0) {
      in.skip(8);
    }
    instructions = instructions || (flags & kHaveInstructions) != 0;
  } while ((flags & kMoreComponents) != 0);
  if (has_instructions != nullptr) *has_instructions = instructions;
  return in.offset();
}

// Empty data means a glyph without outline; zero contours with a header is rejected; negative
// counts are composite.
Glyph parse_glyph(std::span<const std::uint8_t> data) {
  if (data.empty()) return EmptyGlyph{};
  ByteReader in(data, "glyph");
  const std::int16_t contours = in.s16();
  const std::int16_t x_min = in.s16(), y_min = in.s16(), x_max = in.s16(), y_max = in.s16();
  if (contours > 0) {
    SimpleGlyph glyph = parse_simple(in, contours);
    glyph.x_min = x_min;
    glyph.y_min = y_min;
    glyph.x_max = x_max;
    glyph.y_max = y_max;
    return glyph;
  }
  if (contours == 0) throw FormatError("glyph with a header but no contours");
  CompositeGlyph glyph;
  glyph.x_min = x_min;
  glyph.y_min = y_min;
  glyph.x_max = x_max;
  glyph.y_max = y_max;
  // The records are measured on the remaining span, copied byte for byte, then skipped in the main
  // reader so the optional instruction length is read right after them.
  const auto rest = data.subspan(in.offset());
  const std::size_t length = composite_records_length(rest, &glyph.has_instructions);
  glyph.components.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
  in.skip(length);
  if (glyph.has_instructions) {
    const auto instructions = in.bytes(in.u16());
    glyph.instructions.assign(instructions.begin(), instructions.end());
  }
  return glyph;
}

namespace {

// Signed values go through uint16 casts, so a count of -1 is written as 0xFFFF, the composite
// marker.
void write_box(ByteWriter& out, int contours, int x_min, int y_min, int x_max, int y_max) {
  out.u16(static_cast<std::uint16_t>(contours));
  out.u16(static_cast<std::uint16_t>(x_min));
  out.u16(static_cast<std::uint16_t>(y_min));
  out.u16(static_cast<std::uint16_t>(x_max));
  out.u16(static_cast<std::uint16_t>(y_max));
}

Bytes serialize_simple(const SimpleGlyph& g, bool recompute_bbox) {
  ByteWriter out;
  int x_min = g.x_min, y_min = g.y_min, x_max = g.x_max, y_max = g.y_max;
  // An empty point list, or recompute_bbox off, keeps the stored box.
  if (recompute_bbox && !g.points.empty()) {
    x_min = x_max = g.points[0].x;
    y_min = y_max = g.points[0].y;
    for (const auto& p : g.points) {
      x_min = std::min(x_min, p.x);
      x_max = std::max(x_max, p.x);
      y_min = std::min(y_min, p.y);
      y_max = std::max(y_max, p.y);
    }
  }
  write_box(out, static_cast<int>(g.end_points.size()), x_min, y_min, x_max, y_max);
  for (const auto end : g.end_points) out.u16(end);
  out.u16(static_cast<std::uint16_t>(g.instructions.size()));
  out.bytes(g.instructions);

  std::vector<std::uint8_t> flags;
  ByteWriter xs;
  ByteWriter ys;
  int px = 0, py = 0;
  // Each point is stored as a delta from the previous one, starting from (0,0). A delta of 0 costs
  // no bytes, |d| < 256 costs one byte with its sign in the flag, and anything else is a 16-bit
  // two's-complement value. For dx = -5 the flag gets kXShort without kXSameOrPositive and the
  // byte 5.
  for (std::size_t i = 0; i < g.points.size(); ++i) {
    const auto& p = g.points[i];
    std::uint8_t f = p.on_curve ? kOnCurve : 0;
    if (i == 0 && g.overlap_flag) f |= kOverlapSimple;
    const int dx = p.x - px, dy = p.y - py;
    px = p.x;
    py = p.y;
    if (dx == 0) {
      f |= kXSameOrPositive;
    } else if (std::abs(dx) < 256) {
      f |= kXShort | (dx > 0 ? kXSameOrPositive : 0);
      xs.u8(static_cast<std::uint32_t>(std::abs(dx)));
    } else {
      xs.u16(static_cast<std::uint16_t>(dx));
    }
    if (dy == 0) {
      f |= kYSameOrPositive;
    } else if (std::abs(dy) < 256) {
      f |= kYShort | (dy > 0 ? kYSameOrPositive : 0);
      ys.u8(static_cast<std::uint32_t>(std::abs(dy)));
    } else {
      ys.u16(static_cast<std::uint16_t>(dy));
    }
    flags.push_back(f);
  }
  // Equal neighbouring flags are run-length coded: a run of 5 becomes the flag with kRepeat plus a
  // count byte of 4. Runs stop at 256, so run - 1 always fits in the count byte.
  for (std::size_t i = 0; i < flags.size();) {
    std::size_t run = 1;
    while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
    if (run > 2) {  // two equal flags cost the same either way
      out.u8(flags[i] | kRepeat);
      out.u8(static_cast<std::uint32_t>(run - 1));
    } else {
      for (std::size_t k = 0; k < run; ++k) out.u8(flags[i]);
    }
    i += run;
  }
  // All x bytes come before all y bytes, the order parse_simple reads them in.
  out.bytes(xs.buffer());
  out.bytes(ys.buffer());
  return out.take();
}

}  // namespace

// A composite is written with a contour count of -1 and its records unchanged; the instruction
// length and bytes are added only when has_instructions is set, as parse_glyph expects.
Bytes serialize_glyph(const Glyph& glyph, bool recompute_bbox) {
  if (std::holds_alternative<EmptyGlyph>(glyph)) return {};
  if (const auto* simple = std::get_if<SimpleGlyph>(&glyph))
    return serialize_simple(*simple, recompute_bbox);
  const auto& g = std::get<CompositeGlyph>(glyph);
  ByteWriter out;
  write_box(out, -1, g.x_min, g.y_min, g.x_max, g.y_max);
  out.bytes(g.components);
  if (g.has_instructions) {
    out.u16(static_cast<std::uint16_t>(g.instructions.size()));
    out.bytes(g.instructions);
  }
  return out.take();
}

}  // namespace tarnwick::fonts
