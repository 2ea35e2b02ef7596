#pragma once

#include <string>

#include "platform/shell/window_config.h"

// The program's window: a 512 x 512 client area, titled "Tarnwick", on a #131313
// background, showing the page script and style sheet given. Every other field keeps its
// zero value, so the frame is fixed and the shell's host page is shown.
platform::shell::WindowConfig ProgramWindowConfig(std::string page_script, std::string page_style);
