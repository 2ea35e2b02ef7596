#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "byte_io.h"

namespace tarnwick::fonts {

// The compact 'hdmx': each device width as its difference from the width that the advance in
// 'hmtx' predicts at that pixel size, the differences in a short bit code.

// Advance widths of every glyph, from 'hhea' and 'hmtx'.
std::vector<std::uint16_t> advance_widths(std::span<const std::uint8_t> hhea,
                                          std::span<const std::uint8_t> hmtx,
                                          std::size_t glyph_count);

// The width that a glyph with `advance` units has at `pixels` per em.
int predicted_width(int pixels, int advance, int units_per_em);

Bytes encode_compact_hdmx(std::span<const std::uint8_t> hdmx,
                          const std::vector<std::uint16_t>& advances, int units_per_em);
Bytes decode_compact_hdmx(std::span<const std::uint8_t> compact,
                          const std::vector<std::uint16_t>& advances, int units_per_em);

}  // namespace tarnwick::fonts
