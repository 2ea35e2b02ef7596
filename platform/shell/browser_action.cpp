#include "platform/shell/browser_action.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <fmt/core.h>

namespace platform::shell {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

Result<BrowserTarget> CheckUrl(std::string_view url) {
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return Error(fmt::format("refused to open \"{}\": only http and https URLs", url));
  }
  if (!plain || rest.empty() || rest.front() == '/') {
    return Error(fmt::format("refused to open \"{}\": not a well-formed URL", url));
  }
  return BrowserTarget{BrowserTarget::Kind::kUrl, std::string(url)};
}

Result<BrowserTarget> CheckFile(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Error("refused to open a file: no usable path");
  }
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(std::filesystem::path(path), error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) {
    return Error(fmt::format("refused to open \"{}\": not an existing regular file", path));
  }
  return BrowserTarget{BrowserTarget::Kind::kFile, absolute.string()};
}

}  // namespace

Result<BrowserTarget> CheckBrowserTarget(std::string_view action, std::string_view target) {
  if (action == "url") return CheckUrl(target);
  if (action == "file") return CheckFile(target);
  return Error(fmt::format("unknown browser action \"{}\"", action));
}

}  // namespace platform::shell
