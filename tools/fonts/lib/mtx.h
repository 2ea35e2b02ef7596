#pragma once

#include <cstdint>
#include <span>

#include "byte_io.h"
#include "lzcomp.h"

namespace tarnwick::fonts {

// MicroType Express font data: a ten-byte header (version, copy limit, where blocks 2 and 3
// start) and three LZCOMP blocks: the font with compact 'glyf', 'cvt ' and 'hdmx' and an empty
// 'loca', then the glyph programs' push values, then the rest of the glyph programs.
Bytes mtx_compress(std::span<const std::uint8_t> ttf, LzcompSearch search = LzcompSearch::kOptimal);

// The three blocks' decompressed contents.
struct MtxBlocks {
  Bytes font;
  Bytes push;
  Bytes code;
};

MtxBlocks mtx_unpack(std::span<const std::uint8_t> mtx);

// Back to a TrueType file; the table checksums and head.checkSumAdjustment are recomputed.
Bytes mtx_decompress(std::span<const std::uint8_t> mtx);

}  // namespace tarnwick::fonts
