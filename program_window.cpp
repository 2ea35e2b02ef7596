#include "program_window.h"

#include <utility>

platform::shell::WindowConfig ProgramWindowConfig(std::string page_script, std::string page_style) {
  platform::shell::WindowConfig config;
  config.Width = 512;
  config.Height = 512;
  config.Title = "Tarnwick";
  config.JS = std::move(page_script);
  config.CSS = std::move(page_style);
  config.Colour = "#131313";
  return config;
}
