#include "platform/shell/navigation_policy.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/shell/page_restarts.h"

namespace platform::shell {
namespace {

using Kind = Navigation::Kind;
using Decision = NavigationDecision;

TEST(DecideNavigation, OnlyTheHostDocumentLoadsAndOnlyWhenTheShellLoadsIt) {
  const struct {
    Navigation navigation;
    Decision decision;
  } cases[] = {
      {{Kind::kLoad, "about:blank", true}, Decision::kAllow},
      // A script setting location, a link, a form: whatever the address.
      {{Kind::kLoad, "about:blank", false}, Decision::kRefuse},
      {{Kind::kLoad, "https://example.org/", false}, Decision::kRefuse},
      {{Kind::kLoad, "https://example.org/", true}, Decision::kRefuse},
      // What a file or a link dropped onto the view asks for.
      {{Kind::kLoad, "file:///home/user/note.txt", false}, Decision::kRefuse},
      {{Kind::kLoad, "about:blank#x", true}, Decision::kRefuse},
      {{Kind::kLoad, "", true}, Decision::kRefuse},
      // A reload would give the empty document the host document was written into.
      {{Kind::kReload, "about:blank", false}, Decision::kLoadHostAgain},
      {{Kind::kReload, "https://example.org/", false}, Decision::kRefuse},
      {{Kind::kNewWindow, "about:blank", true}, Decision::kRefuse},
      {{Kind::kNewWindow, "https://example.org/", false}, Decision::kRefuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideNavigation(c.navigation), c.decision)
        << static_cast<int>(c.navigation.kind) << " " << c.navigation.uri << " "
        << c.navigation.shell_loads_host;
  }
}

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
