#include "platform/shell/colour.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t CountDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return n;
}

// A component: a whole number 0..255, or a percentage 0..100 of 255 ("12%", "12.5%").
std::optional<std::uint8_t> ParseComponent(std::string_view text) {
  const std::size_t whole = CountDigits(text);
  if (whole == 0 || whole > 3) return std::nullopt;
  if (whole == text.size()) {
    const int value = std::stoi(std::string(text));
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
  }
  if (text.back() != '%') return std::nullopt;
  std::string_view number = text.substr(0, text.size() - 1);
  if (whole < number.size()) {
    const std::string_view fraction = number.substr(whole);
    if (fraction.size() < 2 || fraction[0] != '.' ||
        CountDigits(fraction.substr(1)) != fraction.size() - 1) {
      return std::nullopt;
    }
  }
  const std::optional<double> percent = ParseNumber(std::string(number));
  if (!percent || *percent > 100) return std::nullopt;
  return static_cast<std::uint8_t>(std::lround(*percent * 255 / 100));
}

// Alpha 0..1: digits, or digits around one point with at least one digit behind it.
std::optional<std::uint8_t> ParseAlpha(std::string_view text) {
  const std::size_t whole = CountDigits(text);
  if (whole < text.size()) {
    const std::string_view fraction = text.substr(whole);
    if (fraction.size() < 2 || fraction[0] != '.' ||
        CountDigits(fraction.substr(1)) != fraction.size() - 1) {
      return std::nullopt;
    }
  } else if (whole == 0) {
    return std::nullopt;
  }
  const std::optional<double> alpha = ParseNumber(std::string(text));
  if (!alpha || *alpha > 1) return std::nullopt;
  return static_cast<std::uint8_t>(std::lround(*alpha * 255));
}

Result<Rgba> ParseHex(const std::string& text) {
  const std::string digits = text.substr(1);
  if (digits.size() != 3 && digits.size() != 6) return BadColour();
  for (const char c : digits) {
    if (!IsDigit(c) && (c < 'a' || c > 'f')) return BadColour();
  }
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

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// "rgb(r, g, b)" or "rgba(r, g, b, a)", blanks allowed around each part. Read by hand: a
// regular expression recurses once a character and overflows the stack on long text.
Result<Rgba> ParseFunctional(std::string_view text) {
  const bool with_alpha = text.starts_with("rgba(");
  if (!with_alpha && !text.starts_with("rgb(")) return BadColour();
  if (!text.ends_with(")")) return BadColour();
  const std::string_view inside =
      text.substr(with_alpha ? 5 : 4, text.size() - (with_alpha ? 5 : 4) - 1);
  if (inside.find_first_of("()") != std::string_view::npos) return BadColour();
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = inside.find(',', from);
    parts.push_back(Trim(inside.substr(from, comma - from)));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (parts.size() != (with_alpha ? 4u : 3u)) return BadColour();
  Rgba colour;
  std::uint8_t* const components[] = {&colour.r, &colour.g, &colour.b};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::uint8_t> component = ParseComponent(parts[i]);
    if (!component) return BadColour();
    *components[i] = *component;
  }
  if (with_alpha) {
    const std::optional<std::uint8_t> alpha = ParseAlpha(parts[3]);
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
