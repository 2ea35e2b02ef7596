#include "platform/win32/system_message.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::win32 {
namespace {

TEST(SystemMessage, SystemTextInUsEnglishWithoutLineBreak) {
  // Windows says "Access is denied.", Wine "Access denied.".
  const std::string text = SystemMessage(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(text == "Access is denied." || text == "Access denied.") << text;
}

TEST(SystemMessage, UnknownCodeGivesItsNumber) {
  EXPECT_EQ(SystemMessage(0x2000beef), "winapi error #536919791");
}

TEST(Utf8, EncodesBeyondAscii) {
  EXPECT_EQ(Utf8(L"Gr\u00fc\u00dfe \u2713"),
            "Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x9c\x93");
  EXPECT_EQ(Utf8(L""), "");
}

}  // namespace
}  // namespace platform::win32
