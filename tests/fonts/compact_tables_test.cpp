#include <gtest/gtest.h>

#include "compact_cvt.h"
#include "compact_glyf.h"
#include "compact_hdmx.h"
#include "compact_int.h"
#include "font_files.h"
#include "format_error.h"
#include "glyph.h"
#include "sfnt.h"
#include "triplet.h"

namespace tarnwick::fonts {
namespace {

TEST(CompactInt, UsesTheShortestFormAtEachBoundary) {
  const std::vector<std::pair<std::uint32_t, std::size_t>> cases = {
      {0, 1}, {252, 1}, {253, 2}, {505, 2}, {506, 2}, {761, 2}, {762, 3}, {65535, 3}};
  for (const auto& [value, size] : cases) {
    ByteWriter out;
    write_255ushort(out, value);
    EXPECT_EQ(out.size(), size) << value;
    ByteReader in(out.buffer());
    EXPECT_EQ(read_255ushort(in), value);
    EXPECT_TRUE(in.at_end());
  }
}

TEST(Triplet, EveryStepShapeRoundTrips) {
  const std::vector<std::pair<int, int>> steps = {
      {0, 0},    {0, 1},    {0, -1279}, {1279, 0},       {-1, 0},    {1, 1},       {-64, 64},
      {64, -64}, {65, 1},   {1, 65},    {768, -768},     {-769, 1},  {4095, 4095}, {-4095, 1},
      {4096, 0}, {0, 1280}, {1280, 0},  {-32768, 32767}, {300, 2000}};
  for (const auto& [dx, dy] : steps) {
    for (const bool on_curve : {true, false}) {
      ByteWriter data;
      const std::uint8_t flag = write_triplet(data, dx, dy, on_curve);
      ByteReader in(data.buffer());
      int rx = 0, ry = 0;
      bool ron = !on_curve;
      read_triplet(flag, in, rx, ry, ron);
      EXPECT_EQ(rx, dx) << dx << "," << dy;
      EXPECT_EQ(ry, dy) << dx << "," << dy;
      EXPECT_EQ(ron, on_curve);
      EXPECT_TRUE(in.at_end());
    }
  }
}

struct Font {
  Sfnt sfnt = parse_sfnt(testing::read_asset("Roboto-Regular.ttf"));
  std::size_t glyphs = read_u16_at(sfnt.require("maxp"), 4);
  bool long_offsets = read_u16_at(sfnt.require("head"), 50) != 0;
};

TEST(CompactGlyf, RoundTripsEveryGlyphAndRebuildsLoca) {
  const Font font;
  const auto& glyf = font.sfnt.require("glyf");
  const auto& loca = font.sfnt.require("loca");
  const CompactGlyf compact = encode_compact_glyf(glyf, loca, font.long_offsets, font.glyphs);
  EXPECT_LT(compact.glyf.size() + compact.code.size(), glyf.size());
  EXPECT_TRUE(compact.push.empty());

  const PlainGlyf plain = decode_compact_glyf(compact, font.long_offsets, font.glyphs);
  EXPECT_EQ(plain.glyf, glyf);
  EXPECT_EQ(plain.loca, loca);
}

TEST(CompactGlyf, RejectsTruncatedOrTrailingData) {
  const Font font;
  CompactGlyf compact = encode_compact_glyf(font.sfnt.require("glyf"), font.sfnt.require("loca"),
                                            font.long_offsets, font.glyphs);
  CompactGlyf truncated = compact;
  truncated.glyf.resize(truncated.glyf.size() - 5);
  EXPECT_THROW(decode_compact_glyf(truncated, font.long_offsets, font.glyphs), FormatError);
  CompactGlyf trailing = compact;
  trailing.code.push_back(0);
  EXPECT_THROW(decode_compact_glyf(trailing, font.long_offsets, font.glyphs), FormatError);
  CompactGlyf short_code = compact;
  short_code.code.pop_back();
  EXPECT_THROW(decode_compact_glyf(short_code, font.long_offsets, font.glyphs), FormatError);
}

TEST(CompactCvt, RoundTripsSmallLargeAndNegativeSteps) {
  ByteWriter cvt;
  for (const int v : {0, 237, 238, 0, -1, -237, -238, 2141, -2141, 2142, -2142, 32767, -32768, 5}) {
    cvt.u16(static_cast<std::uint16_t>(v));
  }
  EXPECT_EQ(decode_compact_cvt(encode_compact_cvt(cvt.buffer())), cvt.buffer());

  const Font font;
  const auto& real = font.sfnt.require("cvt ");
  const Bytes compact = encode_compact_cvt(real);
  EXPECT_LT(compact.size(), real.size());
  EXPECT_EQ(decode_compact_cvt(compact), real);
  EXPECT_THROW(decode_compact_cvt(Bytes(compact.begin(), compact.end() - 1)), FormatError);
}

TEST(CompactHdmx, RoundTripsTheFontsDeviceWidths) {
  const Font font;
  const auto advances =
      advance_widths(font.sfnt.require("hhea"), font.sfnt.require("hmtx"), font.glyphs);
  const int upem = read_u16_at(font.sfnt.require("head"), 18);
  const auto& hdmx = font.sfnt.require("hdmx");
  const Bytes compact = encode_compact_hdmx(hdmx, advances, upem);
  EXPECT_LT(compact.size(), hdmx.size() / 4);
  EXPECT_EQ(decode_compact_hdmx(compact, advances, upem), hdmx);
}

TEST(CompactHdmx, SurprisesOfEitherSignRoundTrip) {
  const std::vector<std::uint16_t> advances = {0, 1000, 1234, 2048, 500};
  ByteWriter hdmx;
  hdmx.u16(0);
  hdmx.u16(2);
  hdmx.u32(8);
  for (const int pixels : {12, 40}) {
    hdmx.u8(static_cast<std::uint32_t>(pixels));
    hdmx.u8(60);
    for (std::size_t i = 0; i < advances.size(); ++i) {
      const int width = predicted_width(pixels, advances[i], 2048) + static_cast<int>(i) * 3 - 6;
      hdmx.u8(static_cast<std::uint32_t>(std::max(width, 0)));
    }
    hdmx.u8(0);
  }
  EXPECT_EQ(decode_compact_hdmx(encode_compact_hdmx(hdmx.buffer(), advances, 2048), advances, 2048),
            hdmx.buffer());
}

}  // namespace
}  // namespace tarnwick::fonts
