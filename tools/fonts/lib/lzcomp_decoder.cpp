/*
 * Rebuilds a block from an LZCOMP stream. The stream holds one flag bit that must be zero, a
 * 24-bit output length, then symbols from three adaptive models. The models are sized by Models
 * from that length, just as the encoder sizes them, so both sides agree on the alphabet. Output
 * grows in a window that starts with the preload, so copies can reach back into it; the preload is
 * cut off on return.
 */
#include <fmt/format.h>

#include "format_error.h"
#include "lzcomp.h"
#include "lzcomp_model.h"

namespace tarnwick::fonts {

Bytes lzcomp_decompress(std::span<const std::uint8_t> stream) {
  using namespace lzcomp;
  BitReader in(stream);
  if (in.bit())
    throw FormatError("LZCOMP stream uses the run-length stage, which is not supported");
  const std::uint32_t length = in.bits(24);
  Models models(length);

  const auto history = preload();
  Bytes window(history.begin(), history.end());
  window.reserve(history.size() + length);
  const std::size_t end = history.size() + length;

  while (window.size() < end) {
    const int symbol = models.symbols.decode(in);
    if (symbol < 256) {
      window.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    std::size_t copy_length = 1;
    std::size_t distance = 0;
    // The three symbols from dup2 up are one-byte copies from 2, 4 and 6 back.
    if (symbol >= models.dup2) {
      distance = static_cast<std::size_t>(2 * (symbol - models.dup2 + 1));
    } else {
      // A copy symbol packs the distance digit count and the first length group. Symbol 269 is
      // code 13: two digits, group 5, value bit 1, and flag 4, which asks for another length
      // group.
      const int code = symbol - 256;
      const int digits = code / (1 << kLengthWidth) + 1;
      int group = code % (1 << kLengthWidth);
      std::size_t value = static_cast<std::size_t>(group & 3);
      while ((group & 4) != 0) {
        group = models.lengths.decode(in);
        value = (value << 2) | static_cast<std::size_t>(group & 3);
        if (value > kMaxLength) throw FormatError("LZCOMP copy length out of range");
      }
      std::size_t gap = 0;
      for (int i = 0; i < digits; ++i) {
        gap = (gap << kDistanceWidth) | static_cast<std::size_t>(models.distances.decode(in));
      }
      // The gap sets the minimum length, and the source distance is gap + length - 1; gap 7 with
      // length 4 reads from 10 back.
      gap += kMinDistance;
      copy_length = value + min_copy_length(gap);
      distance = source_distance(gap, copy_length);
    }
    if (distance > window.size()) {
      throw FormatError(fmt::format("LZCOMP copy from {} back at {} reaches before the history",
                                    distance, window.size() - history.size()));
    }
    // A copy may not write beyond the length the header gave.
    if (copy_length > end - window.size())
      throw FormatError("LZCOMP copy runs past the stated length");
    for (std::size_t i = 0; i < copy_length; ++i)
      window.push_back(window[window.size() - distance]);
  }
  return Bytes(window.begin() + static_cast<std::ptrdiff_t>(history.size()), window.end());
}

}  // namespace tarnwick::fonts
