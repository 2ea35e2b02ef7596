#include "platform/shell/win32/browser_keys.h"

namespace platform::shell::win32 {

bool IsBrowserCommandKey(const KeyPress& press) {
  if (press.message != WM_KEYDOWN && press.message != WM_SYSKEYDOWN) return false;
  switch (press.key) {
    case VK_F5:    // refresh, with Ctrl without the cache
    case VK_F3:    // find
    case VK_BACK:  // back
    case VK_BROWSER_BACK:
    case VK_BROWSER_FORWARD:
    case VK_BROWSER_REFRESH:
    case VK_BROWSER_STOP:
    case VK_BROWSER_SEARCH:
    case VK_BROWSER_FAVORITES:
    case VK_BROWSER_HOME:
      return true;
    case VK_LEFT:  // Alt: back, forward and home
    case VK_RIGHT:
    case VK_HOME:
      return press.alt;
    default:
      break;
  }
  if (!press.ctrl || press.alt) return false;
  switch (press.key) {
    case 'R':  // refresh
    case 'N':  // new window
    case 'T':  // new window, where tabs are windows
    case 'K':  // duplicate window
    case 'O':  // open
    case 'L':  // open
    case 'S':  // save
    case 'P':  // print
    case 'F':  // find
    case 'E':  // search
    case 'H':  // history
    case 'I':  // favourites
    case 'D':  // add to favourites
    case 'B':  // organise favourites
    case 'J':  // downloads
    case 'W':  // close
    // Zoom in, out and back, on the main keyboard and the keypad.
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
    case '0':
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_NUMPAD0:
      return true;
    default:
      return false;
  }
}

bool IsBrowserZoomWheel(UINT message, WPARAM wparam) {
  return message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL) != 0;
}

}  // namespace platform::shell::win32
