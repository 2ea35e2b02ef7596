#include "platform/shell/win32/refresh_recovery.h"

#include <utility>

namespace platform::shell::win32 {

// The write itself ends no download: this is the only time the shell sees the runtime
// go in.
void RefreshRecovery::Written(bool has_runtime) { runtime_seen_ = has_runtime; }

bool RefreshRecovery::Downloaded(bool shell_loading, bool has_runtime) {
  if (shell_loading) return false;
  if (has_runtime) {
    runtime_seen_ = true;
    return false;
  }
  return std::exchange(runtime_seen_, false);
}

}  // namespace platform::shell::win32
