#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_io.h"

namespace tarnwick::fonts {

// A TrueType (sfnt) font as its tables, in the order their data lies in the file.
struct SfntTable {
  std::string tag;
  std::uint32_t checksum = 0;
  Bytes data;
};

struct Sfnt {
  std::uint32_t version = 0x00010000;
  std::vector<SfntTable> tables;

  const SfntTable* find(std::string_view tag) const;
  SfntTable* find(std::string_view tag);
  // The table's data; throws FormatError when the font has no such table.
  const Bytes& require(std::string_view tag) const;
};

// Throws FormatError on anything that is not a well-formed sfnt.
Sfnt parse_sfnt(std::span<const std::uint8_t> file);

// Directory sorted by tag, table data in the order of `font.tables`, each padded to four bytes.
// The checksums are written as given; `finish_checksums` fills them in from the data.
Bytes serialize_sfnt(const Sfnt& font);

std::uint32_t table_checksum(std::span<const std::uint8_t> data);

// Recomputes every table checksum and head.checkSumAdjustment.
Bytes serialize_sfnt_with_checksums(Sfnt font);

}  // namespace tarnwick::fonts
