#include "platform/shell/page_restarts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace platform::shell {
namespace {

TEST(PageRestarts, StopsAtTheThirdEndWithinAMinute) {
  using std::chrono::seconds;
  const PageRestarts::Clock::time_point t0{};
  const struct {
    std::vector<int> ends;  // seconds after t0
    bool load_again;        // after the last of them
  } cases[] = {
      {{0}, true},
      {{0, 1}, true},
      {{0, 1, 2}, false},
      {{0, 30, 59}, false},
      {{0, 30, 60}, true},
      {{0, 100, 200, 201}, true},
      {{0, 100, 200, 201, 202}, false},
      {{0, 3, 61, 62}, false},  // 3, 61 and 62 fall within a minute
  };
  for (const auto& c : cases) {
    PageRestarts restarts;
    bool load_again = true;
    for (const int at : c.ends) load_again = restarts.Ended(t0 + seconds(at));
    EXPECT_EQ(load_again, c.load_again) << ::testing::PrintToString(c.ends);
  }
}

}  // namespace
}  // namespace platform::shell
