#include "platform/shell/title_language.h"

#include <memory>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace platform::shell {
namespace {

// The code points of a UTF-8 text, or none when it is not valid UTF-8.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    if (lead >= 0x80) {
      if ((lead & 0xe0) == 0xc0) {
        extra = 1;
      } else if ((lead & 0xf0) == 0xe0) {
        extra = 2;
      } else if ((lead & 0xf8) == 0xf0) {
        extra = 3;
      } else {
        return std::nullopt;
      }
    }
    if (static_cast<std::size_t>(extra) >= text.size() - i) return std::nullopt;
    char32_t point = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3f);
    }
    points.push_back(point);
    i += extra + 1;
  }
  return points;
}

bool IsHangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f) ||
         (c >= 0xac00 && c <= 0xd7af);
}
bool IsKana(char32_t c) { return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff); }
bool IsHan(char32_t c) { return (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf); }

// A legacy encoding by its iconv name and its Windows code page.
struct Encoding {
  const char* name;
  unsigned code_page;
};
// Code page 949 writes the same bytes as EUC-KR for every KS X 1001 character and is
// present on every Windows system (51949 is missing from some).
constexpr Encoding kEucKr{"EUC-KR", 949};
constexpr Encoding kEucJp{"EUC-JP", 20932};
constexpr Encoding kGbk{"GBK", 936};

#ifdef _WIN32
std::optional<std::string> Reencode(const std::string& text, Encoding encoding) {
  const int length = static_cast<int>(text.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wide_size);
  const int size = WideCharToMultiByte(encoding.code_page, 0, wide.data(), wide_size, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(encoding.code_page, 0, wide.data(), wide_size, out.data(), size, nullptr,
                      nullptr);
  return out;
}
#else
std::optional<std::string> Reencode(const std::string& text, Encoding encoding) {
  const iconv_t handle = iconv_open(encoding.name, "UTF-8");
  if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, int (*)(iconv_t)> closer(handle, iconv_close);
  std::string in = text;
  std::string out(text.size() * 2 + 8, '\0');
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  if (iconv(handle, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - out_left);
  return out;
}
#endif

}  // namespace

TitleLanguage DetectTitleLanguage(std::string_view utf8_title) {
  const std::optional<std::vector<char32_t>> points = DecodeUtf8(utf8_title);
  if (!points) return TitleLanguage::kOther;
  bool han = false;
  for (const char32_t c : *points) {
    if (IsHangul(c)) return TitleLanguage::kKorean;
    if (IsKana(c)) return TitleLanguage::kJapanese;
    han = han || IsHan(c);
  }
  return han ? TitleLanguage::kMandarin : TitleLanguage::kOther;
}

std::string CheckTitleLanguage(std::string title, bool unicode_window_api) {
  if (unicode_window_api) return title;
  Encoding encoding = kEucKr;
  switch (DetectTitleLanguage(title)) {
    case TitleLanguage::kKorean:
      break;
    case TitleLanguage::kJapanese:
      encoding = kEucJp;
      break;
    case TitleLanguage::kMandarin:
      encoding = kGbk;
      break;
    case TitleLanguage::kOther:
      return title;
  }
  std::optional<std::string> converted = Reencode(title, encoding);
  return converted ? std::move(*converted) : title;
}

}  // namespace platform::shell
