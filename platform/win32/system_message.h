#pragma once

#include <windows.h>

#include <fmt/core.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace platform::win32 {

// The system's description of a Win32 error code, without the line break it ends with:
// in US English where the system has that text, else in the language the system picks,
// else "winapi error #N".
inline std::string SystemMessage(DWORD code) {
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // Language 0 lets the system choose: neutral, thread, user, system, then US English.
  for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(kFlags, nullptr, code, language,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
    if (length == 0) continue;
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
      text.remove_suffix(1);
    }
    if (!text.empty()) return Utf8(text);
  }
  return fmt::format("winapi error #{}", code);
}

}  // namespace platform::win32
