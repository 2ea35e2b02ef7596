#include "platform/shell/navigation_policy.h"

namespace platform::shell {

NavigationDecision DecideNavigation(const Navigation& navigation) {
  if (navigation.uri != kHostDocumentUri) return NavigationDecision::kRefuse;
  switch (navigation.kind) {
    case Navigation::Kind::kLoad:
      return navigation.shell_loads_host ? NavigationDecision::kAllow : NavigationDecision::kRefuse;
    case Navigation::Kind::kReload:
      return NavigationDecision::kLoadHostAgain;
    case Navigation::Kind::kNewWindow:
      return NavigationDecision::kRefuse;
  }
  return NavigationDecision::kRefuse;
}

}  // namespace platform::shell
