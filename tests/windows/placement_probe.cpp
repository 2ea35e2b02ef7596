// Prints where the program's 512 x 512 client area should be on this screen:
// "<x> <y> <width> <height>", for comparing with the real window.
#include <windows.h>

#include <cstdio>

#include "platform/shell/win32/window_placement.h"

int main() {
  using platform::shell::win32::CentredPlacement;
  using platform::shell::win32::WindowStyle;
  const DWORD style = WindowStyle(false);
  const auto outer = CentredPlacement(512, 512, style, GetSystemMetrics(SM_CXSCREEN),
                                      GetSystemMetrics(SM_CYSCREEN));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, style, FALSE);
  std::printf("%ld %ld 512 512\n", outer.x - frame.left, outer.y - frame.top);
  return 0;
}
