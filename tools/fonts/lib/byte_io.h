#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick::fonts {

using Bytes = std::vector<std::uint8_t>;

// Sequential big-endian reads over a byte span; every read past the end throws FormatError.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data, std::string_view what = "data");

  std::uint8_t u8();
  std::int8_t s8();
  std::uint16_t u16();
  std::int16_t s16();
  std::uint32_t u24();
  std::uint32_t u32();
  std::span<const std::uint8_t> bytes(std::size_t count);
  void skip(std::size_t count);
  void seek(std::size_t offset);

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return data_.size() - offset_; }
  bool at_end() const { return offset_ == data_.size(); }

 private:
  void need(std::size_t count) const;

  std::span<const std::uint8_t> data_;
  std::string_view what_;
  std::size_t offset_ = 0;
};

// Appends big-endian values to a growing byte buffer.
class ByteWriter {
 public:
  void u8(std::uint32_t value) { out_.push_back(static_cast<std::uint8_t>(value)); }
  void u16(std::uint32_t value);
  void u24(std::uint32_t value);
  void u32(std::uint32_t value);
  void bytes(std::span<const std::uint8_t> data) {
    out_.insert(out_.end(), data.begin(), data.end());
  }
  void pad_to(std::size_t alignment);

  std::size_t size() const { return out_.size(); }
  Bytes& buffer() { return out_; }
  const Bytes& buffer() const { return out_; }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

// Big-endian 16/32-bit access at a fixed offset of a buffer the caller has sized.
std::uint16_t read_u16_at(std::span<const std::uint8_t> data, std::size_t offset);
std::uint32_t read_u32_at(std::span<const std::uint8_t> data, std::size_t offset);
void write_u32_at(std::span<std::uint8_t> data, std::size_t offset, std::uint32_t value);

}  // namespace tarnwick::fonts
