#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "byte_io.h"

namespace tarnwick::fonts {

// The compact form of 'glyf': no 'loca', points as triplets, every glyph program split into
// its leading pushed values (the push stream) and the rest (the code stream).
struct CompactGlyf {
  Bytes glyf;
  Bytes push;
  Bytes code;
};

// `loca` in the format the font's head gives (`long_offsets`).
CompactGlyf encode_compact_glyf(std::span<const std::uint8_t> glyf,
                                std::span<const std::uint8_t> loca, bool long_offsets,
                                std::size_t glyph_count);

struct PlainGlyf {
  Bytes glyf;
  Bytes loca;
};

// Rebuilds 'glyf' and 'loca' (glyphs padded to two bytes for short offsets, four for long).
PlainGlyf decode_compact_glyf(const CompactGlyf& compact, bool long_offsets,
                              std::size_t glyph_count);

}  // namespace tarnwick::fonts
