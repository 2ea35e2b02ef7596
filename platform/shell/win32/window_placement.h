#pragma once

#include <windows.h>

namespace platform::shell::win32 {

// The window styles: a fixed frame with title bar, system menu, minimise and close, or
// the usual sizable frame.
DWORD WindowStyle(bool resizable);

// Where the outer window goes so that its client area is client_width x client_height
// and the outer window is centred on a screen_width x screen_height screen (halves drop
// their remainders).
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Placement CentredPlacement(int client_width, int client_height, DWORD style, int screen_width,
                           int screen_height);

}  // namespace platform::shell::win32
