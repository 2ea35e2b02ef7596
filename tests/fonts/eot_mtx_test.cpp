#include <gtest/gtest.h>

#include "eot.h"
#include "font_files.h"
#include "format_error.h"
#include "mtx.h"
#include "sfnt.h"

namespace tarnwick::fonts {
namespace {

std::u16string u16(const char* s) {
  return std::u16string(s, s + std::char_traits<char>::length(s));
}

TEST(EotHeader, CarriesTheFacesFactsAndConsistentSizes) {
  const Bytes ttf = testing::read_asset("Roboto-Regular.ttf");
  const Bytes data = {1, 2, 3, 4, 5};
  const Bytes eot = write_eot(eot_header_for(ttf), data);
  const EotFile file = parse_eot(eot);
  const EotHeader& h = file.header;
  EXPECT_EQ(h.eot_size, eot.size());
  EXPECT_EQ(h.font_data_size, data.size());
  EXPECT_EQ(file.font_data, data);
  EXPECT_EQ(h.version, 0x00020002u);
  EXPECT_EQ(h.flags, kEotCompressed);
  EXPECT_EQ(h.weight, 400u);
  EXPECT_EQ(h.italic, 0);
  EXPECT_EQ(h.fs_type, 0);  // installable
  EXPECT_EQ(h.charset, 1);
  EXPECT_EQ(h.family_name, u16("Roboto"));
  EXPECT_EQ(h.style_name, u16("Regular"));
  EXPECT_EQ(h.version_name, u16("Version 2.137; 2017"));
  EXPECT_EQ(h.full_name, u16("Roboto"));
  EXPECT_TRUE(h.root_string.empty());
  EXPECT_EQ(h.root_string_checksum, 0x50475342u);
  const Sfnt font = parse_sfnt(ttf);
  EXPECT_EQ(h.checksum_adjustment, read_u32_at(font.require("head"), 8));
  EXPECT_EQ(h.panose[0], font.require("OS/2")[32]);
  EXPECT_EQ(eot.size(), 196 + data.size());
}

TEST(EotHeader, RejectsDamagedHeaders) {
  const Bytes eot =
      write_eot(eot_header_for(testing::read_asset("Roboto-Regular.ttf")), Bytes(10, 7));
  const Bytes wrong_size(eot.begin(), eot.end() - 1);
  Bytes wrong_magic = eot;
  wrong_magic[34] ^= 0xFF;
  Bytes wrong_version = eot;
  wrong_version[8] = 1;
  for (const Bytes& bad :
       {wrong_size, wrong_magic, wrong_version, Bytes(eot.begin(), eot.begin() + 40)}) {
    EXPECT_THROW(parse_eot(bad), FormatError);
  }
}

TEST(Mtx, OurDecoderGivesBackEveryTableOfTheFont) {
  const Bytes ttf = testing::read_asset("Roboto-Regular.ttf");
  const Sfnt original = parse_sfnt(ttf);
  const Sfnt decoded = parse_sfnt(mtx_decompress(mtx_compress(ttf)));
  ASSERT_EQ(decoded.tables.size(), original.tables.size());
  for (const auto& table : original.tables) {
    const SfntTable* other = decoded.find(table.tag);
    ASSERT_NE(other, nullptr) << table.tag;
    EXPECT_EQ(other->checksum, table.checksum) << table.tag;
    Bytes expected = table.data;
    Bytes actual = other->data;
    if (table.tag == "head") {  // checkSumAdjustment depends on the file's layout
      write_u32_at(expected, 8, 0);
      write_u32_at(actual, 8, 0);
    }
    EXPECT_EQ(actual, expected) << table.tag;
  }
}

TEST(Mtx, CommittedEotHoldsTheFontCompressed) {
  const Bytes ttf = testing::read_asset("Roboto-Regular.ttf");
  const EotFile eot = parse_eot(testing::read_asset("Roboto-Regular.eot"));
  EXPECT_EQ(eot.font_data, mtx_compress(ttf));
  EXPECT_LT(eot.font_data.size(), ttf.size() / 2);
  const MtxBlocks blocks = mtx_unpack(eot.font_data);
  EXPECT_TRUE(parse_sfnt(blocks.font).require("loca").empty());
}

TEST(Mtx, RejectsBadContainers) {
  const Bytes mtx = mtx_compress(testing::read_asset("Roboto-Regular.ttf"));
  Bytes version = mtx;
  version[0] = 2;
  Bytes offsets = mtx;
  offsets[4] = 0xFF;  // block 2 past the end
  Bytes block1 = mtx;
  block1[200] ^= 0x55;
  for (const Bytes& bad : {version, offsets, Bytes(mtx.begin(), mtx.begin() + 9)}) {
    EXPECT_THROW(mtx_decompress(bad), FormatError);
  }
  // Damage inside a block must not crash; it either fails cleanly or decodes to other bytes.
  try {
    EXPECT_NE(mtx_decompress(block1), mtx_decompress(mtx));
  } catch (const FormatError&) {
  }
}

}  // namespace
}  // namespace tarnwick::fonts

namespace tarnwick::fonts {
namespace {

// Damaged input of either direction ends in FormatError, never in a crash or another error.
template <typename Operation>
void expect_clean_outcome(const Bytes& good, Operation operation, const char* what) {
  std::vector<Bytes> damaged;
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{3}, std::size_t{11}, good.size() / 3, good.size() - 1}) {
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (std::size_t at = 4; at < good.size(); at += good.size() / 37 + 1) {
    Bytes flipped = good;
    flipped[at] ^= 0xA5;
    damaged.push_back(std::move(flipped));
  }
  for (const Bytes& input : damaged) {
    try {
      operation(input);
    } catch (const FormatError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
  }
}

TEST(Robustness, DamagedFontsAndDamagedCompressedDataFailCleanly) {
  const Bytes ttf = testing::read_asset("Roboto-Regular.ttf");
  expect_clean_outcome(
      ttf, [](const Bytes& in) { mtx_compress(in, LzcompSearch::kGreedy); }, "compress");
  expect_clean_outcome(
      ttf, [](const Bytes& in) { eot_header_for(in); }, "header");
  expect_clean_outcome(
      mtx_compress(ttf), [](const Bytes& in) { mtx_decompress(in); }, "decompress");
  expect_clean_outcome(
      testing::read_asset("Roboto-Regular.eot"), [](const Bytes& in) { parse_eot(in); },
      "parse EOT");
}

}  // namespace
}  // namespace tarnwick::fonts
