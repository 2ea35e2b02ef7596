/*
 * Implements big-endian reads and writes of fixed-width integers over byte buffers. ByteReader
 * keeps one offset into a borrowed span and checks each read with need, so a short buffer raises a
 * FormatError naming the buffer's label, the offset and the bytes left. ByteWriter builds wider
 * values from single-byte appends, high byte first. The free functions read or patch at a given
 * offset and do no bounds checks of their own.
 */
#include "byte_io.h"

#include <fmt/format.h>

#include "format_error.h"

namespace tarnwick::fonts {

ByteReader::ByteReader(std::span<const std::uint8_t> data, std::string_view what)
    : data_(data), what_(what) {}

// Comparing count with remaining cannot overflow the way offset plus count could, since offset
// never exceeds the size.
void ByteReader::need(std::size_t count) const {
  if (count > remaining()) {
    throw FormatError(fmt::format("{} ends early: {} bytes wanted at offset {}, {} left", what_,
                                  count, offset_, remaining()));
  }
}

std::uint8_t ByteReader::u8() {
  need(1);
  return data_[offset_++];
}

std::int8_t ByteReader::s8() { return static_cast<std::int8_t>(u8()); }

std::uint16_t ByteReader::u16() {
  need(2);
  const auto value = read_u16_at(data_, offset_);
  offset_ += 2;
  return value;
}

std::int16_t ByteReader::s16() { return static_cast<std::int16_t>(u16()); }

std::uint32_t ByteReader::u24() {
  need(3);
  const std::uint32_t value = (std::uint32_t{data_[offset_]} << 16) |
                              (std::uint32_t{data_[offset_ + 1]} << 8) | data_[offset_ + 2];
  offset_ += 3;
  return value;
}

std::uint32_t ByteReader::u32() {
  need(4);
  const auto value = read_u32_at(data_, offset_);
  offset_ += 4;
  return value;
}

// The returned span points into the reader's data and is valid only as long as that buffer.
std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
  need(count);
  const auto part = data_.subspan(offset_, count);
  offset_ += count;
  return part;
}

void ByteReader::skip(std::size_t count) {
  need(count);
  offset_ += count;
}

// Seeking to exactly the end is allowed and leaves at_end true; anything further throws.
void ByteReader::seek(std::size_t offset) {
  if (offset > data_.size()) {
    throw FormatError(
        fmt::format("{}: offset {} lies past its end ({})", what_, offset, data_.size()));
  }
  offset_ = offset;
}

// u8 keeps only the low byte of its argument, so bits above 16 are dropped.
void ByteWriter::u16(std::uint32_t value) {
  u8(value >> 8);
  u8(value);
}

void ByteWriter::u24(std::uint32_t value) {
  u8(value >> 16);
  u16(value & 0xFFFF);
}

void ByteWriter::u32(std::uint32_t value) {
  u16(value >> 16);
  u16(value & 0xFFFF);
}

void ByteWriter::pad_to(std::size_t alignment) {
  while (out_.size() % alignment != 0) out_.push_back(0);
}

std::uint16_t read_u16_at(std::span<const std::uint8_t> data, std::size_t offset) {
  return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}

std::uint32_t read_u32_at(std::span<const std::uint8_t> data, std::size_t offset) {
  return (std::uint32_t{data[offset]} << 24) | (std::uint32_t{data[offset + 1]} << 16) |
         (std::uint32_t{data[offset + 2]} << 8) | data[offset + 3];
}

void write_u32_at(std::span<std::uint8_t> data, std::size_t offset, std::uint32_t value) {
  data[offset] = static_cast<std::uint8_t>(value >> 24);
  data[offset + 1] = static_cast<std::uint8_t>(value >> 16);
  data[offset + 2] = static_cast<std::uint8_t>(value >> 8);
  data[offset + 3] = static_cast<std::uint8_t>(value);
}

}  // namespace tarnwick::fonts
