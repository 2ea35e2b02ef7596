#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"

namespace platform::shell {

// A background colour; windows use red, green and blue only.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr std::string_view kBadColour = "Parsing of color failed, Bad Color";

// "#rgb", "#rrggbb", "rgb(r, g, b)" or "rgba(r, g, b, a)", components as whole numbers
// 0..255 or percentages, alpha 0..1. Anything else fails with kBadColour.
Result<Rgba> ParseColour(std::string_view text);

}  // namespace platform::shell
