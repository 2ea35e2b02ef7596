#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace platform::shell {

// What the page may ask the desktop to open with its default handler.
struct BrowserTarget {
  enum class Kind { kUrl, kFile };
  Kind kind = Kind::kUrl;
  std::string value;  // the URL, or the file's absolute path
};

// Allows an http or https URL without spaces or control characters, or the path of an
// existing regular file; everything else is refused with the reason.
Result<BrowserTarget> CheckBrowserTarget(std::string_view action, std::string_view target);

}  // namespace platform::shell
