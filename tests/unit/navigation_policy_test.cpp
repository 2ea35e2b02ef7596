#include "platform/shell/navigation_policy.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform::shell
