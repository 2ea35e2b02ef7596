// The background colour as the shell parses it: any text gives a colour or the one bad
// colour error; a hexadecimal colour gives exactly its digits' values.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/colour.h"

namespace {

using platform::shell::ParseColour;
using platform::shell::Rgba;

int Digit(char c) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower >= '0' && lower <= '9') return lower - '0';
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// What "#rgb" and "#rrggbb" mean, worked out apart from the parser.
std::optional<Rgba> ExpectedHex(std::string_view text) {
  if (text.size() != 4 && text.size() != 7) return std::nullopt;
  int digits[6] = {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    digits[i - 1] = Digit(text[i]);
    if (digits[i - 1] < 0) return std::nullopt;
  }
  if (text.size() == 4) {
    return Rgba{static_cast<std::uint8_t>(digits[0] * 17),
                static_cast<std::uint8_t>(digits[1] * 17),
                static_cast<std::uint8_t>(digits[2] * 17), 255};
  }
  return Rgba{static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
              static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
              static_cast<std::uint8_t>(digits[4] * 16 + digits[5]), 255};
}

void Check(std::string_view text) {
  const auto colour = ParseColour(text);
  if (!colour.ok()) {
    if (colour.error().message() != platform::shell::kBadColour) std::abort();
    if (!text.empty() && text[0] == '#' && ExpectedHex(text)) std::abort();
    return;
  }
  if (text.size() <= 3) std::abort();
  if (text[0] == '#') {
    const std::optional<Rgba> expected = ExpectedHex(text);
    if (!expected || !(*expected == colour.value())) std::abort();
    return;
  }
  std::string start(text.substr(0, 3));
  for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (start != "rgb") std::abort();
  if (text.size() > 3 && (text[3] == '(') && colour.value().a != 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text);
  // The functional forms' insides, reached without having to guess their beginning.
  Check("rgb(" + std::string(text) + ")");
  Check("rgba(" + std::string(text) + ")");
  return 0;
}
