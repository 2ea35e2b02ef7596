#include "platform/shell/title_language.h"

#include <gtest/gtest.h>

#include "platform/shell/window_config.h"

namespace platform::shell {
namespace {

TEST(TitleLanguage, DetectsAndPassesUnchangedOnUnicodeWindows) {
  const struct {
    const char* title;
    TitleLanguage language;
    const char* legacy;  // as a legacy window API would get it
  } cases[] = {
      {"Tarnwick", TitleLanguage::kOther, "Tarnwick"},
      {"\xed\x95\x9c\xea\xb8\x80", TitleLanguage::kKorean, "\xc7\xd1\xb1\xdb"},    // 한글
      {"\xe3\x81\x8b\xe3\x81\xaa", TitleLanguage::kJapanese, "\xa4\xab\xa4\xca"},  // かな
      {"\xe4\xb8\xad\xe6\x96\x87", TitleLanguage::kMandarin, "\xd6\xd0\xce\xc4"},  // 中文
      {"caf\xc3\xa9", TitleLanguage::kOther, "caf\xc3\xa9"},
      {"bad \xff utf-8", TitleLanguage::kOther, "bad \xff utf-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectTitleLanguage(c.title), c.language) << c.title;
    EXPECT_EQ(CheckTitleLanguage(c.title, /*unicode_window_api=*/true), c.title);
    EXPECT_EQ(CheckTitleLanguage(c.title, /*unicode_window_api=*/false), c.legacy) << c.title;
  }
  WindowConfig korean;
  korean.Title = "\xed\x95\x9c\xea\xb8\x80";
  const ShellConfig config = TakeOverConfig(korean, {.unicode_window_api = true});
  EXPECT_EQ(config.title, "\xed\x95\x9c\xea\xb8\x80");
}

}  // namespace
}  // namespace platform::shell
