#include "platform/shell/win32/browser_events.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>

#include <string>
#include <vector>

#include "platform/shell/win32/browser_keys.h"
#include "platform/shell/win32/com_ref.h"

namespace platform::shell::win32 {
namespace {

using shell::NavigationDecision;

// Raises an event the way the control does: through IDispatch, arguments last first.
class BrowserEventsTest : public ::testing::Test {
 protected:
  BrowserEventsTest()
      : events_(
            [this](const std::string& url) {
              asked_.push_back(url);
              return url == "about:blank" ? NavigationDecision::kAllow
                                          : NavigationDecision::kRefuse;
            },
            [this] { ++downloads_; }) {}

  // The Cancel flag after the event, which comes with it cleared.
  bool Raise(DISPID id, std::vector<VARIANTARG> arguments, UINT cancel_from_last) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    arguments[cancel_from_last].vt = VT_BYREF | VT_BOOL;
    arguments[cancel_from_last].pboolVal = &cancel;
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    ComRef<IDispatch> dispatch;
    EXPECT_EQ(events_.QueryInterface(DIID_DWebBrowserEvents2, dispatch.OutVoid()), S_OK);
    EXPECT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
              S_OK);
    return cancel == VARIANT_TRUE;
  }

  bool BeforeNavigate(const wchar_t* url) {
    const Bstr text(url);
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = text.get();
    std::vector<VARIANTARG> arguments(7);
    for (VARIANTARG& argument : arguments) argument.vt = VT_EMPTY;
    arguments[5].vt = VT_BYREF | VT_VARIANT;
    arguments[5].pvarVal = &value;
    return Raise(DISPID_BEFORENAVIGATE2, arguments, 0);
  }

  BrowserEvents events_;
  std::vector<std::string> asked_;
  int downloads_ = 0;
};

TEST_F(BrowserEventsTest, CancelsWhatThePolicyRefusesAndEveryNewWindow) {
  EXPECT_FALSE(BeforeNavigate(L"about:blank"));
  EXPECT_TRUE(BeforeNavigate(L"https://example.org/"));
  EXPECT_TRUE(BeforeNavigate(L"file:///C:/Users/user/note.txt"));
  EXPECT_EQ(asked_, (std::vector<std::string>{"about:blank", "https://example.org/",
                                              "file:///C:/Users/user/note.txt"}));
  std::vector<VARIANTARG> two(2), five(5);
  for (VARIANTARG& argument : two) argument.vt = VT_EMPTY;
  for (VARIANTARG& argument : five) argument.vt = VT_EMPTY;
  EXPECT_TRUE(Raise(DISPID_NEWWINDOW2, two, 0));
  EXPECT_TRUE(Raise(DISPID_NEWWINDOW3, five, 3));
  EXPECT_EQ(downloads_, 0);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(events_.Invoke(DISPID_DOWNLOADCOMPLETE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                           &none, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(downloads_, 1);
}

TEST(IsBrowserCommandKey, SwallowsTheControlsCommandsOnly) {
  const struct {
    KeyPress press;
    bool swallowed;
  } cases[] = {
      {{WM_KEYDOWN, VK_F5}, true},
      {{WM_KEYDOWN, VK_F5, true}, true},
      {{WM_KEYDOWN, 'R', true}, true},
      {{WM_KEYDOWN, 'N', true}, true},
      {{WM_KEYDOWN, 'P', true}, true},
      {{WM_KEYDOWN, 'F', true}, true},
      {{WM_KEYDOWN, 'O', true}, true},
      {{WM_KEYDOWN, 'L', true}, true},
      {{WM_KEYDOWN, VK_BACK}, true},
      {{WM_SYSKEYDOWN, VK_LEFT, false, true}, true},
      {{WM_SYSKEYDOWN, VK_RIGHT, false, true}, true},
      {{WM_SYSKEYDOWN, VK_HOME, false, true}, true},
      {{WM_KEYDOWN, VK_BROWSER_BACK}, true},
      {{WM_KEYDOWN, VK_BROWSER_REFRESH}, true},
      {{WM_KEYDOWN, VK_F3}, true},
      // Zoom, from the main keyboard and the keypad.
      {{WM_KEYDOWN, VK_OEM_PLUS, true}, true},
      {{WM_KEYDOWN, VK_OEM_MINUS, true}, true},
      {{WM_KEYDOWN, '0', true}, true},
      {{WM_KEYDOWN, VK_ADD, true}, true},
      {{WM_KEYDOWN, VK_SUBTRACT, true}, true},
      {{WM_KEYDOWN, VK_NUMPAD0, true}, true},
      // Keys that neither navigate nor open anything pass.
      {{WM_KEYDOWN, 'R'}, false},
      {{WM_KEYDOWN, VK_LEFT}, false},
      {{WM_KEYDOWN, VK_HOME}, false},
      {{WM_KEYDOWN, 'C', true}, false},
      {{WM_KEYDOWN, 'A', true}, false},
      {{WM_KEYDOWN, VK_TAB}, false},
      {{WM_SYSKEYDOWN, VK_F4, false, true}, false},  // closing the window stays
      {{WM_KEYDOWN, VK_OEM_PLUS}, false},
      {{WM_KEYDOWN, VK_SUBTRACT}, false},
      {{WM_KEYDOWN, '0'}, false},
      {{WM_KEYDOWN, '1', true}, false},
      {{WM_KEYDOWN, VK_OEM_MINUS, true, true}, false},  // AltGr
      {{WM_KEYUP, VK_OEM_PLUS, true}, false},
      {{WM_KEYUP, VK_F5}, false},
      {{WM_CHAR, 'r', true}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBrowserCommandKey(c.press), c.swallowed)
        << c.press.message << " " << c.press.key << " " << c.press.ctrl << " " << c.press.alt;
  }
}

TEST(IsBrowserZoomWheel, SwallowsTheWheelWithCtrlOnly) {
  const WORD up = WHEEL_DELTA, down = static_cast<WORD>(-WHEEL_DELTA);
  const struct {
    UINT message;
    WPARAM wparam;
    bool swallowed;
  } cases[] = {
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, up), true},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, down), true},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT | MK_LBUTTON, up), true},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, up), false},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, down), false},
      {WM_MOUSEHWHEEL, MAKEWPARAM(MK_CONTROL, up), false},
      {WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, false},
      {WM_MOUSEMOVE, MAKEWPARAM(MK_CONTROL, up), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBrowserZoomWheel(c.message, c.wparam), c.swallowed)
        << c.message << " " << std::hex << c.wparam;
  }
}

}  // namespace
}  // namespace platform::shell::win32
