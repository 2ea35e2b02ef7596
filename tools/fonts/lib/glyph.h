#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "byte_io.h"

namespace tarnwick::fonts {

// One TrueType glyph, decoded from or encoded to its 'glyf' bytes.

struct GlyphPoint {
  int x = 0;  // absolute font units
  int y = 0;
  bool on_curve = true;
};

struct SimpleGlyph {
  std::int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::vector<std::uint16_t> end_points;
  Bytes instructions;
  std::vector<GlyphPoint> points;
  bool overlap_flag = false;  // bit 6 of the first point's flag
};

struct CompositeGlyph {
  std::int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  Bytes components;  // the component records exactly as stored
  bool has_instructions = false;
  Bytes instructions;
};

struct EmptyGlyph {};

using Glyph = std::variant<EmptyGlyph, SimpleGlyph, CompositeGlyph>;

// Throws FormatError on malformed glyph data.
Glyph parse_glyph(std::span<const std::uint8_t> data);

// Length in bytes of the component records that start `data` (up to the instruction length).
std::size_t composite_records_length(std::span<const std::uint8_t> data, bool* has_instructions);

// Standard TrueType form: flags with repeats, short vectors where they fit. The bounding box
// of a simple glyph is recomputed from its points when `recompute_bbox` is set.
Bytes serialize_glyph(const Glyph& glyph, bool recompute_bbox);

}  // namespace tarnwick::fonts
