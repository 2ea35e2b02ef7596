#pragma once

#include <cstdint>
#include <string>

namespace platform::shell {

// The window as the program describes it; zero values mean "the shell's default".
struct WindowConfig {
  std::int64_t Width = 0;   // client area, pixels
  std::int64_t Height = 0;  // client area, pixels
  std::string Title;
  std::string HTML;  // not taken over: the window always shows the shell's host page
  std::string JS;    // page script
  std::string CSS;   // page style sheet
  std::string Colour;
  bool Resizable = false;
  bool DisableInspector = false;  // true: no page inspector
};

// The configuration the shell runs with, after CreateShell took the program's over.
struct ShellConfig {
  std::int64_t width = 800;
  std::int64_t height = 600;
  std::string title = "Tarnwick shell";
  std::string js;
  std::string css;
  std::string colour = "#FFF";
  bool resizable = true;
  bool disable_inspector = false;
};

struct TakeOverRules {
  bool release_build = false;      // forces the inspector off
  bool unicode_window_api = true;  // titles pass the language check unchanged
};

// Starts from the shell's defaults and takes the program's non-empty values over.
ShellConfig TakeOverConfig(const WindowConfig& program, const TakeOverRules& rules);

}  // namespace platform::shell
