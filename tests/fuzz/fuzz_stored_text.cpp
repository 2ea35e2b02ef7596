// Stored asset text as the asset store decodes it: hexadecimal digits of a gzip member.
// Any text must decode or give an error; what decodes must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/assets/stored_text.h"
#include "tools/embed_assets/gzip_member.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)platform::assets::DecodeStoredText(input);
  // Also as the bytes of a member, so the fuzzer reaches the gzip layer quickly.
  (void)platform::assets::DecodeStoredText(tools::LowerHex(input));
  const auto round = platform::assets::DecodeStoredText(tools::LowerHex(tools::GzipMember(input)));
  if (!round.ok() || round.value() != input) std::abort();
  return 0;
}
