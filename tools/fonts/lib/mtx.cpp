/*
 * Turns a TrueType font into MicroType Express form and back. Compression parses the font and
 * replaces 'glyf' with its compact form, whose push and instruction data go into two separate
 * streams. It also empties 'loca' and compacts 'cvt ' and 'hdmx'. The rebuilt font and the two
 * streams are then LZCOMP-coded as three blocks behind a ten-byte header. Decompression unpacks
 * the blocks, rebuilds 'glyf' and 'loca' from the three streams, and restores 'cvt ' and 'hdmx'
 * using the same advance widths.
 */
#include "mtx.h"

#include <algorithm>

#include <fmt/format.h>

#include "compact_cvt.h"
#include "compact_glyf.h"
#include "compact_hdmx.h"
#include "format_error.h"
#include "lzcomp_model.h"
#include "sfnt.h"

namespace tarnwick::fonts {
namespace {

// Header: a version byte, then three 24-bit fields: copy limit, offset of block 2 and offset of
// block 3. Block 1 starts right after, at offset 10.
constexpr std::uint8_t kVersion = 3;
constexpr std::size_t kHeaderSize = 10;

struct FontFacts {
  std::size_t glyph_count;
  bool long_offsets;
  int units_per_em;
};

// Reads unitsPerEm at 18 and indexToLocFormat at 50 of 'head', and numGlyphs at 4 of 'maxp'. The
// size checks keep these reads inside the tables.
FontFacts facts_of(const Sfnt& font) {
  const Bytes& head = font.require("head");
  const Bytes& maxp = font.require("maxp");
  if (head.size() < 54 || maxp.size() < 6) throw FormatError("'head' or 'maxp' is too short");
  const int units_per_em = read_u16_at(head, 18);
  if (units_per_em == 0) throw FormatError("'head' gives zero units per em");
  return {read_u16_at(maxp, 4), read_u16_at(head, 50) != 0, units_per_em};
}

}  // namespace

Bytes mtx_compress(std::span<const std::uint8_t> ttf, LzcompSearch search) {
  Sfnt font = parse_sfnt(ttf);
  const FontFacts facts = facts_of(font);
  CompactGlyf compact = encode_compact_glyf(font.require("glyf"), font.require("loca"),
                                            facts.long_offsets, facts.glyph_count);
  font.find("glyf")->data = std::move(compact.glyf);
  // 'loca' is not stored; decompression rebuilds it along with 'glyf'.
  font.find("loca")->data.clear();
  if (SfntTable* cvt = font.find("cvt ")) cvt->data = encode_compact_cvt(cvt->data);
  // The hdmx coding uses advance widths from 'hmtx', which compression leaves unchanged, so
  // decompression can derive the same widths.
  if (SfntTable* hdmx = font.find("hdmx")) {
    const auto advances =
        advance_widths(font.require("hhea"), font.require("hmtx"), facts.glyph_count);
    hdmx->data = encode_compact_hdmx(hdmx->data, advances, facts.units_per_em);
  }
  const Bytes block1 = serialize_sfnt(font);

  const Bytes lz1 = lzcomp_compress(block1, search);
  const Bytes lz2 = lzcomp_compress(compact.push, search);
  const Bytes lz3 = lzcomp_compress(compact.code, search);
  const std::size_t largest = std::max({block1.size(), compact.push.size(), compact.code.size()});
  // The copy limit is the preload plus the largest uncompressed block.
  const std::size_t copy_limit = lzcomp::preload().size() + largest;
  const std::size_t total = kHeaderSize + lz1.size() + lz2.size() + lz3.size();
  // Both the total size and the copy limit must fit the header's 24-bit fields.
  if (total > 0xFFFFFF || copy_limit > 0xFFFFFF)
    throw FormatError("font too large for MicroType Express");

  ByteWriter out;
  out.u8(kVersion);
  out.u24(static_cast<std::uint32_t>(copy_limit));
  out.u24(static_cast<std::uint32_t>(kHeaderSize + lz1.size()));
  out.u24(static_cast<std::uint32_t>(kHeaderSize + lz1.size() + lz2.size()));
  out.bytes(lz1);
  out.bytes(lz2);
  out.bytes(lz3);
  return out.take();
}

MtxBlocks mtx_unpack(std::span<const std::uint8_t> mtx) {
  ByteReader in(mtx, "MicroType Express data");
  const std::uint8_t version = in.u8();
  if (version != kVersion)
    throw FormatError(fmt::format("MicroType Express version {} is not 3", version));
  in.u24();  // copy limit: our decoder holds each whole block
  const std::uint32_t offset2 = in.u24();
  const std::uint32_t offset3 = in.u24();
  // Block 1 runs from offset 10 to offset2, and block 2 from offset2 to offset3; block 3 runs to
  // the end of the data.
  if (offset2 < kHeaderSize || offset3 < offset2 || offset3 > mtx.size()) {
    throw FormatError("MicroType Express block offsets are out of order or past the data");
  }
  return {lzcomp_decompress(mtx.subspan(kHeaderSize, offset2 - kHeaderSize)),
          lzcomp_decompress(mtx.subspan(offset2, offset3 - offset2)),
          lzcomp_decompress(mtx.subspan(offset3))};
}

Bytes mtx_decompress(std::span<const std::uint8_t> mtx) {
  MtxBlocks blocks = mtx_unpack(mtx);
  Sfnt font = parse_sfnt(blocks.font);
  const FontFacts facts = facts_of(font);
  SfntTable* glyf = font.find("glyf");
  SfntTable* loca = font.find("loca");
  if (glyf == nullptr || loca == nullptr)
    throw FormatError("compressed font has no 'glyf' or 'loca'");
  // The compact 'glyf' from block 1 joins the push and instruction streams from blocks 2 and 3.
  PlainGlyf plain =
      decode_compact_glyf({glyf->data, std::move(blocks.push), std::move(blocks.code)},
                          facts.long_offsets, facts.glyph_count);
  glyf->data = std::move(plain.glyf);
  loca->data = std::move(plain.loca);
  if (SfntTable* cvt = font.find("cvt ")) cvt->data = decode_compact_cvt(cvt->data);
  if (SfntTable* hdmx = font.find("hdmx")) {
    const auto advances =
        advance_widths(font.require("hhea"), font.require("hmtx"), facts.glyph_count);
    hdmx->data = decode_compact_hdmx(hdmx->data, advances, facts.units_per_em);
  }
  return serialize_sfnt_with_checksums(std::move(font));
}

}  // namespace tarnwick::fonts
