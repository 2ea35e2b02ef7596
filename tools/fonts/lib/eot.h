#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "byte_io.h"

namespace tarnwick::fonts {

// The Embedded OpenType header, version 0x00020002, little-endian.
struct EotHeader {
  std::uint32_t eot_size = 0;
  std::uint32_t font_data_size = 0;
  std::uint32_t version = 0x00020002;
  std::uint32_t flags = 0;
  std::array<std::uint8_t, 10> panose{};
  std::uint8_t charset = 1;  // DEFAULT_CHARSET
  std::uint8_t italic = 0;
  std::uint32_t weight = 0;
  std::uint16_t fs_type = 0;
  std::array<std::uint32_t, 4> unicode_range{};
  std::array<std::uint32_t, 2> code_page_range{};
  std::uint32_t checksum_adjustment = 0;
  std::u16string family_name;
  std::u16string style_name;
  std::u16string version_name;
  std::u16string full_name;
  std::u16string root_string;
  std::uint32_t root_string_checksum = 0;
  std::uint32_t eudc_code_page = 0;
  std::uint32_t eudc_flags = 0;
};

inline constexpr std::uint32_t kEotCompressed = 0x00000004;  // TTEMBED_TTCOMPRESSED
inline constexpr std::uint16_t kEotMagic = 0x504C;

// Header fields from the font's OS/2, head and name tables.
EotHeader eot_header_for(std::span<const std::uint8_t> ttf);

// Header plus font data; sizes and the root string checksum are filled in here.
Bytes write_eot(EotHeader header, std::span<const std::uint8_t> font_data);

struct EotFile {
  EotHeader header;
  Bytes font_data;
};

// Throws FormatError on anything but a well-formed version 0x00020002 EOT.
EotFile parse_eot(std::span<const std::uint8_t> eot);

}  // namespace tarnwick::fonts
