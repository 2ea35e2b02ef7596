#include <gtest/gtest.h>

#include "bit_reader.h"
#include "bit_writer.h"
#include "format_error.h"

namespace tarnwick::fonts {
namespace {

TEST(BitWriter, PacksMostSignificantBitFirstAndPadsWithZeros) {
  BitWriter out;
  out.bit(true);
  out.bits(0b011, 3);
  out.bits(0x5A5, 12);
  out.bit(true);
  EXPECT_EQ(out.bit_count(), 17u);
  EXPECT_EQ(out.finish(), (Bytes{0xB5, 0xA5, 0x80}));
}

TEST(BitWriter, EmptyStreamHasNoBytes) { EXPECT_TRUE(BitWriter{}.finish().empty()); }

TEST(BitReader, ReadsBackWhatTheWriterWroteAndStopsAtTheEnd) {
  BitWriter out;
  out.bits(0xFFFFFF, 24);
  out.bits(0, 1);
  out.bits(0x2D, 7);
  const Bytes bytes = out.finish();
  BitReader in(bytes);
  EXPECT_EQ(in.bits(24), 0xFFFFFFu);
  EXPECT_FALSE(in.bit());
  EXPECT_EQ(in.bits(7), 0x2Du);
  EXPECT_THROW(in.bit(), FormatError);
}

}  // namespace
}  // namespace tarnwick::fonts
