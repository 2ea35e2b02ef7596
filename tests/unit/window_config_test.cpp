#include "platform/shell/window_config.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/shell/colour.h"
#include "platform/shell/title_language.h"

namespace platform::shell {
namespace {

TEST(TakeOverConfig, EmptyConfigKeepsTheDefaultsButNotTheResizableSwitch) {
  const ShellConfig config = TakeOverConfig(WindowConfig{}, {.release_build = false});
  EXPECT_EQ(config.width, 800);
  EXPECT_EQ(config.height, 600);
  EXPECT_FALSE(config.title.empty());
  EXPECT_EQ(config.colour, "#FFF");
  EXPECT_TRUE(config.js.empty());
  EXPECT_TRUE(config.css.empty());
  EXPECT_FALSE(config.resizable);  // the program's false wins over the default true
  EXPECT_FALSE(config.disable_inspector);
}

TEST(TakeOverConfig, TakesTheProgramsValuesAndReleaseForcesTheInspectorOff) {
  WindowConfig program;
  program.Width = 512;
  program.Height = 512;
  program.Title = "Tarnwick";
  program.HTML = "<p>ignored</p>";
  program.JS = "page();";
  program.CSS = "html{}";
  program.Colour = "#131313";
  program.Resizable = true;

  for (const bool release : {false, true}) {
    const ShellConfig config = TakeOverConfig(program, {.release_build = release});
    EXPECT_EQ(config.width, 512);
    EXPECT_EQ(config.height, 512);
    EXPECT_EQ(config.title, "Tarnwick");
    EXPECT_EQ(config.js, "page();");
    EXPECT_EQ(config.css, "html{}");
    EXPECT_EQ(config.colour, "#131313");
    EXPECT_TRUE(config.resizable);
    EXPECT_EQ(config.disable_inspector, release);
  }
}

TEST(ParseColour, Cases) {
  const struct {
    const char* text;
    std::optional<Rgba> colour;
  } cases[] = {
      {"#131313", Rgba{19, 19, 19, 255}},
      {"#FFF", Rgba{255, 255, 255, 255}},
      {"#fff", Rgba{255, 255, 255, 255}},
      {"#AbCdEf", Rgba{0xab, 0xcd, 0xef, 255}},
      {"#1a2", Rgba{0x11, 0xaa, 0x22, 255}},
      {"rgb(1, 2, 3)", Rgba{1, 2, 3, 255}},
      {"RGB(255,0,128)", Rgba{255, 0, 128, 255}},
      {"rgb(100%, 0%, 50%)", Rgba{255, 0, 128, 255}},
      {"rgba(1, 2, 3, 0.5)", Rgba{1, 2, 3, 128}},
      {"rgba(1,2,3,1)", Rgba{1, 2, 3, 255}},
      {"", std::nullopt},
      {"#FF", std::nullopt},  // three characters or fewer
      {"#1234", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"131313", std::nullopt},
      {"#13131g", std::nullopt},
      {"#13 313", std::nullopt},
      {"red", std::nullopt},
      {"rgb(256, 0, 0)", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3, 0.5)", std::nullopt},
      {"rgba(1, 2, 3)", std::nullopt},
      {"rgba(1, 2, 3, 1.5)", std::nullopt},
      {"rgb(-1, 2, 3)", std::nullopt},
      {"rgb(101%, 0%, 0%)", std::nullopt},
      {"rgb(1, 2, 3) ", std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<Rgba> parsed = ParseColour(c.text);
    if (c.colour) {
      ASSERT_TRUE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.value(), *c.colour) << c.text;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text;
      EXPECT_EQ(parsed.error().message(), "Parsing of color failed, Bad Color") << c.text;
    }
  }
}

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
