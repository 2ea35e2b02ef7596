#pragma once

#include <string_view>

namespace platform::shell {

// Where the host document lives: it is written into an empty document of the view.
inline constexpr std::string_view kHostDocumentUri = "about:blank";

// A navigation the view asks the shell about.
struct Navigation {
  enum class Kind {
    kLoad,       // a link, a form, a script setting location, a drop onto the view, ...
    kReload,     // the same document again
    kNewWindow,  // window.open, a link with a target
  };
  Kind kind = Kind::kLoad;
  std::string_view uri;
  // Whether the shell itself has asked for the host document and not yet seen it load.
  bool shell_loads_host = false;
};

enum class NavigationDecision {
  kAllow,
  kRefuse,
  // Refused, and the shell loads the host document itself: the view would reload only
  // the empty document it was written into.
  kLoadHostAgain,
};

// Only the host document loads, and only when the shell loads it; a reload of it loads
// it again. Nothing opens a window.
NavigationDecision DecideNavigation(const Navigation& navigation);

}  // namespace platform::shell
