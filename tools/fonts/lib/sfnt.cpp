/*
 * Reads a TrueType table directory into tables kept in data-offset order, writes such a font back
 * out, and computes sfnt checksums. parse_sfnt copies each table's bytes, so an Sfnt owns all its
 * data and no longer refers to the input span. serialize_sfnt writes the checksums already stored
 * in the tables. serialize_sfnt_with_checksums fills in those checksums first and then patches
 * head's adjustment field in the finished bytes, because that value depends on the whole
 * serialized file.
 */
#include "sfnt.h"

#include <algorithm>

#include <fmt/format.h>

#include "format_error.h"

namespace tarnwick::fonts {

// Linear search that returns the first table with this tag; the pointer is invalidated by anything
// that grows or reorders `tables`.
const SfntTable* Sfnt::find(std::string_view tag) const {
  const auto it =
      std::find_if(tables.begin(), tables.end(), [&](const SfntTable& t) { return t.tag == tag; });
  return it == tables.end() ? nullptr : &*it;
}

SfntTable* Sfnt::find(std::string_view tag) {
  const auto it =
      std::find_if(tables.begin(), tables.end(), [&](const SfntTable& t) { return t.tag == tag; });
  return it == tables.end() ? nullptr : &*it;
}

const Bytes& Sfnt::require(std::string_view tag) const {
  const SfntTable* table = find(tag);
  if (table == nullptr) throw FormatError(fmt::format("font has no '{}' table", tag));
  return table->data;
}

Sfnt parse_sfnt(std::span<const std::uint8_t> file) {
  ByteReader in(file, "font");
  Sfnt font;
  font.version = in.u32();
  // Only these two version values are accepted; any other value throws before the directory is
  // read.
  if (font.version != 0x00010000 && font.version != 0x74727565) {
    throw FormatError(fmt::format("not a TrueType font (version {:#010x})", font.version));
  }
  const std::uint16_t count = in.u16();
  // Skips the three 16-bit search fields, which serialize_sfnt recomputes from the table count.
  in.skip(6);
  struct Entry {
    SfntTable table;
    std::uint32_t offset;
  };
  std::vector<Entry> entries;
  for (std::uint16_t i = 0; i < count; ++i) {
    const auto tag = in.bytes(4);
    Entry entry;
    entry.table.tag.assign(tag.begin(), tag.end());
    entry.table.checksum = in.u32();
    entry.offset = in.u32();
    const std::uint32_t length = in.u32();
    // The offset is tested first so that `file.size() - entry.offset` cannot wrap; with a 100-byte
    // file, offset 90 and length 20, the check sees 20 > 10 and throws.
    if (entry.offset > file.size() || length > file.size() - entry.offset) {
      throw FormatError(fmt::format("table '{}' lies outside the font", entry.table.tag));
    }
    const auto data = file.subspan(entry.offset, length);
    entry.table.data.assign(data.begin(), data.end());
    entries.push_back(std::move(entry));
  }
  // stable_sort keeps tables that share an offset in directory order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  for (auto& entry : entries) font.tables.push_back(std::move(entry.table));
  return font;
}

// Sums big-endian 32-bit words modulo 2^32, padding a short tail with zeros; {1,2,3,4,5} gives
// 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t table_checksum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < data.size() ? data[i + k] : 0u);
    }
    sum += word;
  }
  return sum;
}

Bytes serialize_sfnt(const Sfnt& font) {
  const auto count = static_cast<std::uint16_t>(font.tables.size());
  // power ends as the largest power of two not above count, and selector as its log2; for 10
  // tables that gives power 8, selector 3, searchRange 128 and rangeShift 160 - 128 = 32.
  std::uint16_t power = 1;
  std::uint16_t selector = 0;
  while (power * 2 <= count) {
    power = static_cast<std::uint16_t>(power * 2);
    ++selector;
  }
  ByteWriter out;
  out.u32(font.version);
  out.u16(count);
  out.u16(power * 16u);
  out.u16(selector);
  out.u16(count * 16u - power * 16u);

  std::vector<std::uint32_t> offsets;
  // Data starts after the 12-byte header and one 16-byte entry per table; each offset advances by
  // the size rounded up to 4, so a 13-byte table takes 16.
  std::uint32_t offset = 12 + 16u * count;
  for (const auto& table : font.tables) {
    offsets.push_back(offset);
    offset += static_cast<std::uint32_t>((table.data.size() + 3) & ~std::size_t{3});
  }
  // The directory is sorted through indices so that offsets[i] stays paired with table i while the
  // data keeps the order of `tables`.
  std::vector<std::size_t> order(font.tables.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return font.tables[a].tag < font.tables[b].tag; });
  for (const std::size_t i : order) {
    const auto& table = font.tables[i];
    for (const char c : table.tag) out.u8(static_cast<std::uint8_t>(c));
    out.u32(table.checksum);
    out.u32(offsets[i]);
    out.u32(static_cast<std::uint32_t>(table.data.size()));
  }
  for (const auto& table : font.tables) {
    out.bytes(table.data);
    // This padding matches the rounding used when the offsets were computed.
    out.pad_to(4);
  }
  return out.take();
}

Bytes serialize_sfnt_with_checksums(Sfnt font) {
  SfntTable* head = font.find("head");
  // The font is a by-value copy, so clearing the adjustment field at byte 8 leaves the caller's
  // head unchanged. The field must be zero when head's checksum and the whole-file sum are taken.
  if (head != nullptr && head->data.size() >= 12) write_u32_at(head->data, 8, 0);
  for (auto& table : font.tables) table.checksum = table_checksum(table.data);
  Bytes file = serialize_sfnt(font);
  if (head != nullptr && head->data.size() >= 12) {
    // Unsigned subtraction wraps, so the stored adjustment makes the whole file sum to the sfnt
    // constant.
    const std::uint32_t adjustment = 0xB1B0AFBAu - table_checksum(file);
    const std::uint16_t count = read_u16_at(file, 4);
    // The directory is sorted by tag rather than kept in table order, so head's entry is found by
    // scanning. The adjustment goes at head's file offset plus 8. Head's own checksum stays valid
    // because it was computed with that field zero.
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t entry = 12 + 16u * i;
      if (std::string(file.begin() + static_cast<std::ptrdiff_t>(entry),
                      file.begin() + static_cast<std::ptrdiff_t>(entry + 4)) == "head") {
        write_u32_at(file, read_u32_at(file, entry + 8) + 8, adjustment);
      }
    }
  }
  return file;
}

}  // namespace tarnwick::fonts
