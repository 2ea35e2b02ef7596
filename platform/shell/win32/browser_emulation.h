#pragma once

#include <string>

#include "platform/error.h"

namespace platform::shell::win32 {

// Where the browser control looks up, per executable, which document mode to run in.
inline constexpr const wchar_t* kBrowserEmulationKey =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// Internet Explorer 11 document mode, whatever the page declares.
inline constexpr unsigned long kInternetExplorer11Mode = 11000;

// The running executable's file name, such as "tarnwick.exe".
std::wstring ExecutableFileName();

// Writes the DWORD kInternetExplorer11Mode named exe_name under the current user's key;
// an error with the system's message when that is not possible.
Error WriteBrowserEmulation(const std::wstring& exe_name,
                            const std::wstring& key = kBrowserEmulationKey);

}  // namespace platform::shell::win32
