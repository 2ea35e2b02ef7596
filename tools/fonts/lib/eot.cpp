/*
 * Builds and parses the Embedded OpenType wrapper, a little-endian header followed by the font
 * data. eot_header_for fills a header from a TrueType font's 'OS/2', 'head' and Windows English
 * 'name' strings; write_eot serializes it, computes the root-string checksum and patches in the
 * total size once the data is appended; parse_eot reads the same layout back, checking size,
 * version, magic, reserved fields and zero padding. The little-endian reader wraps ByteReader, so
 * every short read becomes a FormatError.
 */
#include "eot.h"

#include <fmt/format.h>

#include "format_error.h"
#include "sfnt.h"

namespace tarnwick::fonts {
namespace {

constexpr std::uint32_t kRootStringKey = 0x50475342;

// Scans the 'name' records for platform 3, encoding 1, language 0x0409 (Windows Unicode, US
// English) and returns that string's UTF-16BE code units; the first match wins and no match
// throws.
std::u16string windows_name(const Bytes& name, std::uint16_t id) {
  ByteReader in(name, "'name'");
  in.u16();
  const std::uint16_t count = in.u16();
  const std::uint16_t storage = in.u16();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint16_t platform = in.u16(), encoding = in.u16(), language = in.u16();
    const std::uint16_t name_id = in.u16(), length = in.u16(), offset = in.u16();
    if (platform == 3 && encoding == 1 && language == 0x0409 && name_id == id) {
      ByteReader text(name, "'name' string");
      // String offsets count from the storage offset in the 'name' header, not from the table
      // start.
      text.seek(std::size_t{storage} + offset);
      std::u16string out;
      for (std::uint16_t k = 0; k < length / 2; ++k)
        out.push_back(static_cast<char16_t>(text.u16()));
      return out;
    }
  }
  throw FormatError(fmt::format("'name' has no Windows English name {}", id));
}

class LittleEndianWriter {
 public:
  void u8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(std::uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  // Low half first, so 0x12345678 is written as 78 56 34 12.
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // EOT names carry a byte length, twice the unit count, then little-endian code units with no
  // terminator.
  void name(const std::u16string& text) {
    u16(static_cast<std::uint32_t>(2 * text.size()));
    for (const char16_t c : text) u16(c);
  }
  Bytes& buffer() { return out_; }

 private:
  Bytes out_;
};

class LittleEndianReader {
 public:
  explicit LittleEndianReader(std::span<const std::uint8_t> data) : in_(data, "EOT header") {}
  std::uint8_t u8() { return in_.u8(); }
  std::uint16_t u16() {
    const std::uint16_t low = in_.u8();
    return static_cast<std::uint16_t>(low | (in_.u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | (std::uint32_t{u16()} << 16);
  }
  std::u16string name() {
    const std::uint16_t size = u16();
    if (size % 2 != 0) throw FormatError("EOT name has an odd size");
    std::u16string out;
    for (std::uint16_t i = 0; i < size / 2; ++i) out.push_back(static_cast<char16_t>(u16()));
    return out;
  }
  void padding() {
    if (u16() != 0) throw FormatError("EOT padding is not zero");
  }
  ByteReader& raw() { return in_; }

 private:
  ByteReader in_;
};

std::uint32_t root_checksum(const std::u16string& root) {
  std::uint32_t sum = 0;
  // Each UTF-16 unit adds its low and high byte, so 'A' (0x0041) adds 65; the sum is then XORed
  // with the fixed key.
  for (const char16_t c : root) sum += (c & 0xFFu) + (static_cast<std::uint32_t>(c) >> 8);
  return sum ^ kRootStringKey;
}

}  // namespace

EotHeader eot_header_for(std::span<const std::uint8_t> ttf) {
  const Sfnt font = parse_sfnt(ttf);
  const Bytes& os2 = font.require("OS/2");
  const Bytes& head = font.require("head");
  // 'OS/2' must reach the code page ranges ending at byte 86 and 'head' its full 54 bytes before
  // fixed offsets are read.
  if (os2.size() < 86 || head.size() < 54) throw FormatError("'OS/2' or 'head' is too short");
  EotHeader h;
  h.flags = kEotCompressed;
  // The 'OS/2' fields read are PANOSE at 32, fsSelection at 62 with bit 0 for italic, weight class
  // at 4, fsType at 8, Unicode ranges at 42 and code page ranges at 78; 'head' gives
  // checkSumAdjustment at 8.
  for (std::size_t i = 0; i < 10; ++i) h.panose[i] = os2[32 + i];
  h.italic = (read_u16_at(os2, 62) & 1u) != 0 ? 1 : 0;
  h.weight = read_u16_at(os2, 4);
  h.fs_type = read_u16_at(os2, 8);
  for (std::size_t i = 0; i < 4; ++i) h.unicode_range[i] = read_u32_at(os2, 42 + 4 * i);
  for (std::size_t i = 0; i < 2; ++i) h.code_page_range[i] = read_u32_at(os2, 78 + 4 * i);
  h.checksum_adjustment = read_u32_at(head, 8);
  const Bytes& name = font.require("name");
  h.family_name = windows_name(name, 1);
  h.style_name = windows_name(name, 2);
  h.version_name = windows_name(name, 5);
  h.full_name = windows_name(name, 4);
  return h;
}

Bytes write_eot(EotHeader h, std::span<const std::uint8_t> font_data) {
  LittleEndianWriter out;
  h.root_string_checksum = root_checksum(h.root_string);
  out.u32(0);  // EOTSize, set below
  out.u32(static_cast<std::uint32_t>(font_data.size()));
  out.u32(h.version);
  out.u32(h.flags);
  for (const auto b : h.panose) out.u8(b);
  out.u8(h.charset);
  out.u8(h.italic);
  out.u32(h.weight);
  out.u16(h.fs_type);
  out.u16(kEotMagic);
  for (const auto r : h.unicode_range) out.u32(r);
  for (const auto r : h.code_page_range) out.u32(r);
  out.u32(h.checksum_adjustment);
  for (int i = 0; i < 4; ++i) out.u32(0);  // reserved
  // Each name is preceded by a zero 16-bit padding field, which parse_eot insists on.
  out.u16(0);
  out.name(h.family_name);
  out.u16(0);
  out.name(h.style_name);
  out.u16(0);
  out.name(h.version_name);
  out.u16(0);
  out.name(h.full_name);
  out.u16(0);
  out.name(h.root_string);
  out.u32(h.root_string_checksum);
  out.u32(h.eudc_code_page);
  out.u16(0);
  out.u16(0);  // no signature
  out.u32(h.eudc_flags);
  out.u32(0);  // no EUDC font
  Bytes& bytes = out.buffer();
  bytes.insert(bytes.end(), font_data.begin(), font_data.end());
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // The size, now known, replaces the four zero bytes at the start, low byte first.
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  return bytes;
}

EotFile parse_eot(std::span<const std::uint8_t> eot) {
  LittleEndianReader in(eot);
  EotFile file;
  EotHeader& h = file.header;
  h.eot_size = in.u32();
  h.font_data_size = in.u32();
  h.version = in.u32();
  // EOTSize must equal the whole input, so trailing or missing bytes are rejected.
  if (h.eot_size != eot.size()) throw FormatError("EOTSize does not match the file size");
  if (h.version != 0x00020002)
    throw FormatError(fmt::format("EOT version {:#010x} is not 0x00020002", h.version));
  h.flags = in.u32();
  for (auto& b : h.panose) b = in.u8();
  h.charset = in.u8();
  h.italic = in.u8();
  h.weight = in.u32();
  h.fs_type = in.u16();
  if (in.u16() != kEotMagic) throw FormatError("EOT magic number is not 0x504C");
  for (auto& r : h.unicode_range) r = in.u32();
  for (auto& r : h.code_page_range) r = in.u32();
  h.checksum_adjustment = in.u32();
  for (int i = 0; i < 4; ++i) {
    if (in.u32() != 0) throw FormatError("EOT reserved field is not zero");
  }
  in.padding();
  h.family_name = in.name();
  in.padding();
  h.style_name = in.name();
  in.padding();
  h.version_name = in.name();
  in.padding();
  h.full_name = in.name();
  in.padding();
  h.root_string = in.name();
  h.root_string_checksum = in.u32();
  h.eudc_code_page = in.u32();
  in.padding();
  // The signature and EUDC font blocks are skipped by their length prefixes, not kept.
  in.raw().skip(in.u16());  // signature
  h.eudc_flags = in.u32();
  in.raw().skip(in.u32());  // EUDC font
  // Requiring the rest to equal FontDataSize exactly means no bytes may follow the font data.
  if (in.raw().remaining() != h.font_data_size)
    throw FormatError("EOT FontDataSize does not match its data");
  const auto data = in.raw().bytes(h.font_data_size);
  file.font_data.assign(data.begin(), data.end());
  return file;
}

}  // namespace tarnwick::fonts
