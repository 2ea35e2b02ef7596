#include "platform/assets/working_directory_windows.h"

#include <windows.h>

#include <string>

#include "platform/win32/system_message.h"

namespace platform::assets {

std::string WindowsWorkingDirectoryError() {
  // The size can change between the two calls when another thread changes directory.
  for (;;) {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return win32::SystemMessage(GetLastError());
    std::wstring path(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, path.data());
    if (length == 0) return win32::SystemMessage(GetLastError());
    if (length < size) return {};
  }
}

}  // namespace platform::assets
