#include "platform/shell/win32/browser_emulation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace platform::shell::win32 {
namespace {

constexpr const wchar_t* kTestKey = L"Software\\Tarnwick tests\\FEATURE_BROWSER_EMULATION";

TEST(BrowserEmulation, WritesTheModeUnderTheExecutablesName) {
  const std::wstring name = ExecutableFileName();
  EXPECT_EQ(name, L"tarnwick_windows_tests.exe");
  ASSERT_FALSE(WriteBrowserEmulation(name, kTestKey)) << "write failed";
  // Written again at every start: a second write is no error.
  ASSERT_FALSE(WriteBrowserEmulation(name, kTestKey));

  DWORD value = 0;
  DWORD size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kTestKey, name.c_str(), RRF_RT_REG_DWORD, nullptr,
                         &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 11000u);
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tarnwick tests");
}

TEST(BrowserEmulation, UnwritableKeyIsAnErrorWithTheSystemsMessage) {
  // A key name over the registry's 255-character limit cannot be created.
  const std::wstring key = L"Software\\Tarnwick tests\\" + std::wstring(300, L'k');
  const Error error = WriteBrowserEmulation(L"tarnwick.exe", key);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("browser emulation: cannot open the registry key: "),
            std::string::npos)
      << error.message();
  EXPECT_FALSE(WriteBrowserEmulation(L"", kTestKey).message().empty());
}

}  // namespace
}  // namespace platform::shell::win32
