#include "platform/shell/win32/browser_emulation.h"

#include <windows.h>

#include <fmt/core.h>

#include <memory>
#include <type_traits>

#include "platform/win32/system_message.h"

namespace platform::shell::win32 {

using platform::win32::SystemMessage;

std::wstring ExecutableFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

Error WriteBrowserEmulation(const std::wstring& exe_name, const std::wstring& key) {
  if (exe_name.empty()) return Error("browser emulation: the executable's name is unknown");
  HKEY handle = nullptr;
  LSTATUS status =
      RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) {
    return Error(fmt::format("browser emulation: cannot open the registry key: {}",
                             SystemMessage(static_cast<DWORD>(status))));
  }
  const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> owned(handle,
                                                                                   &RegCloseKey);
  const DWORD mode = kInternetExplorer11Mode;
  status = RegSetValueExW(handle, exe_name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  if (status != ERROR_SUCCESS) {
    return Error(fmt::format("browser emulation: cannot write the registry value: {}",
                             SystemMessage(static_cast<DWORD>(status))));
  }
  return {};
}

}  // namespace platform::shell::win32
