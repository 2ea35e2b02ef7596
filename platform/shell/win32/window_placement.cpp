#include "platform/shell/win32/window_placement.h"

namespace platform::shell::win32 {

DWORD WindowStyle(bool resizable) {
  return resizable ? WS_OVERLAPPEDWINDOW : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
}

Placement CentredPlacement(int client_width, int client_height, DWORD style, int screen_width,
                           int screen_height) {
  RECT outer{0, 0, client_width, client_height};
  AdjustWindowRect(&outer, style, FALSE);
  Placement placement;
  placement.width = outer.right - outer.left;
  placement.height = outer.bottom - outer.top;
  placement.x = screen_width / 2 - placement.width / 2;
  placement.y = screen_height / 2 - placement.height / 2;
  return placement;
}

}  // namespace platform::shell::win32
