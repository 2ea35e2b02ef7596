#include "platform/assets/stored_text.h"

#include <zlib.h>

#include <fmt/core.h>

#include <memory>
#include <vector>

namespace platform::assets {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<std::vector<unsigned char>> DecodeHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return Error("stored text has an odd number of digits");
  std::vector<unsigned char> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      return Error(fmt::format("stored text has a non-hexadecimal character at {}",
                               high < 0 ? 2 * i : 2 * i + 1));
    }
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return bytes;
}

struct InflateEnd {
  void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

Result<std::string> DecodeStoredText(std::string_view stored) {
  auto bytes = DecodeHex(stored);
  if (!bytes.ok()) return bytes.error();
  std::vector<unsigned char> member = std::move(bytes).value();

  z_stream stream{};
  // 16 + window bits: a gzip member, whose trailer zlib checks (CRC-32 and length).
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Error("cannot start inflating");
  const std::unique_ptr<z_stream, InflateEnd> guard(&stream);
  stream.next_in = member.data();
  stream.avail_in = static_cast<uInt>(member.size());

  std::string text;
  char buffer[64 * 1024];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      return Error("stored text ends inside its gzip member");
    }
  }
  if (status != Z_STREAM_END) {
    return Error(fmt::format("stored text is not a valid gzip member: {}",
                             stream.msg ? stream.msg : zError(status)));
  }
  if (stream.avail_in != 0) return Error("stored text has data after its gzip member");
  return text;
}

}  // namespace platform::assets
