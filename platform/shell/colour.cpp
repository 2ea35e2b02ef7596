#include "platform/shell/colour.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace platform::shell {
namespace {

Error BadColour() { return Error(std::string(kBadColour)); }

int HexDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
}

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A component: a whole number 0..255, or a percentage 0..100 of 255.
std::optional<std::uint8_t> ParseComponent(const std::string& text) {
  static const std::regex kWhole("[0-9]{1,3}");
  static const std::regex kPercent("([0-9]{1,3}(?:\\.[0-9]+)?)%");
  std::smatch match;
  if (std::regex_match(text, kWhole)) {
    const int value = std::stoi(text);
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  }
  if (std::regex_match(text, match, kPercent)) {
    const std::optional<double> percent = ParseNumber(match[1].str());
    if (!percent || *percent > 100) return std::nullopt;
    return static_cast<std::uint8_t>(std::lround(*percent * 255 / 100));
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ParseAlpha(const std::string& text) {
  static const std::regex kAlpha("[0-9]*\\.?[0-9]+");
  if (!std::regex_match(text, kAlpha)) return std::nullopt;
  const std::optional<double> alpha = ParseNumber(text);
  if (!alpha || *alpha > 1) return std::nullopt;
  return static_cast<std::uint8_t>(std::lround(*alpha * 255));
}

Result<Rgba> ParseHex(const std::string& text) {
  static const std::regex kHex("^#(?:[0-9a-f]{3}|[0-9a-f]{6})$");
  if (!std::regex_match(text, kHex)) return BadColour();
  const std::string digits = text.substr(1);
  Rgba colour;
  std::uint8_t* const parts[] = {&colour.r, &colour.g, &colour.b};
  for (int i = 0; i < 3; ++i) {
    *parts[i] =
        digits.size() == 3
            ? static_cast<std::uint8_t>(HexDigit(digits[i]) * 17)
            : static_cast<std::uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
  }
  return colour;
}

Result<Rgba> ParseFunctional(const std::string& text) {
  static const std::regex kForm(
      R"(^(rgba?)\(\s*([^,()]+?)\s*,\s*([^,()]+?)\s*,\s*([^,()]+?)\s*(?:,\s*([^,()]+?)\s*)?\)$)");
  std::smatch match;
  if (!std::regex_match(text, match, kForm)) return BadColour();
  const bool with_alpha = match[1].str() == "rgba";
  if (with_alpha != match[5].matched) return BadColour();
  Rgba colour;
  std::uint8_t* const parts[] = {&colour.r, &colour.g, &colour.b};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::uint8_t> component = ParseComponent(match[i + 2].str());
    if (!component) return BadColour();
    *parts[i] = *component;
  }
  if (with_alpha) {
    const std::optional<std::uint8_t> alpha = ParseAlpha(match[5].str());
    if (!alpha) return BadColour();
    colour.a = *alpha;
  }
  return colour;
}

}  // namespace

Result<Rgba> ParseColour(std::string_view text) {
  if (text.size() <= 3) return BadColour();
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.starts_with("#")) return ParseHex(lower);
  if (lower.starts_with("rgb")) return ParseFunctional(lower);
  return BadColour();
}

}  // namespace platform::shell
