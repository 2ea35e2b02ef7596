#pragma once

#include <string>

#include "platform/shell/window_config.h"

// The program's window: 512 x 512 pixels, titled "Tarnwick", on a #131313 background,
// showing the page script and style sheet given.
platform::shell::WindowConfig ProgramWindowConfig(std::string page_script, std::string page_style);
