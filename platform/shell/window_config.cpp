#include "platform/shell/window_config.h"

#include "platform/shell/title_language.h"

namespace platform::shell {

ShellConfig TakeOverConfig(const WindowConfig& program, const TakeOverRules& rules) {
  ShellConfig config;
  if (!program.CSS.empty()) config.css = program.CSS;
  if (!program.Title.empty()) {
    config.title = CheckTitleLanguage(program.Title, rules.unicode_window_api);
  }
  if (!program.Colour.empty()) config.colour = program.Colour;
  if (!program.JS.empty()) config.js = program.JS;
  if (program.Width != 0) config.width = program.Width;
  if (program.Height != 0) config.height = program.Height;
  config.resizable = program.Resizable;
  config.disable_inspector = program.DisableInspector;
  if (rules.release_build) config.disable_inspector = true;
  return config;
}

}  // namespace platform::shell
