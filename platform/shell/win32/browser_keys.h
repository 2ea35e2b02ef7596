#pragma once

#include <windows.h>

namespace platform::shell::win32 {

// A key press as the message loop sees it.
struct KeyPress {
  UINT message = 0;  // WM_KEYDOWN, WM_SYSKEYDOWN, ...
  WPARAM key = 0;    // virtual-key code
  bool ctrl = false;
  bool alt = false;
};

// Whether the key is one of the browser control's own commands: refresh, back and
// forward, a new window, open, save, print, find, zoom, and the like. A release build
// swallows them, since each would replace or leave the page, or rescale its fixed layout.
bool IsBrowserCommandKey(const KeyPress& press);

// Whether the message is the mouse wheel turned with Ctrl held: the control's zoom,
// swallowed like the zoom keys. It reaches the message loop addressed to the control's
// window.
bool IsBrowserZoomWheel(UINT message, WPARAM wparam);

}  // namespace platform::shell::win32
