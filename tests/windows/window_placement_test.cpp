#include "platform/shell/win32/window_placement.h"

#include <gtest/gtest.h>

namespace platform::shell::win32 {
namespace {

TEST(WindowStyle, FixedFrameHasNoSizingBorderOrMaximise) {
  const DWORD fixed = WindowStyle(false);
  EXPECT_EQ(fixed, static_cast<DWORD>(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(fixed & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(WindowStyle(true) & WS_THICKFRAME, 0u);
}

TEST(CentredPlacement, OuterSizeFitsTheClientAndHalvesDropRemainders) {
  const DWORD style = WindowStyle(false);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, style, FALSE);
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  ASSERT_GT(frame_height, 0);  // a title bar at least

  const struct {
    int client_width, client_height, screen_width, screen_height;
  } cases[] = {
      {512, 512, 1280, 1024}, {512, 512, 1281, 1023}, {511, 513, 1919, 1080}, {512, 512, 400, 300}};
  for (const auto& c : cases) {
    const Placement p =
        CentredPlacement(c.client_width, c.client_height, style, c.screen_width, c.screen_height);
    EXPECT_EQ(p.width, c.client_width + frame_width);
    EXPECT_EQ(p.height, c.client_height + frame_height);
    // Each half on its own drops its remainder.
    EXPECT_EQ(p.x, c.screen_width / 2 - p.width / 2) << c.screen_width;
    EXPECT_EQ(p.y, c.screen_height / 2 - p.height / 2) << c.screen_height;
  }
  // A screen smaller than the window puts its corner off screen rather than shrink it.
  EXPECT_LT(CentredPlacement(512, 512, style, 400, 300).y, 0);
}

}  // namespace
}  // namespace platform::shell::win32
