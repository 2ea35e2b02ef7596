#include "platform/shell/window_config.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform::shell
