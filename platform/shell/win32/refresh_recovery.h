#pragma once

namespace platform::shell::win32 {

// Whether the host document is written again after the control has reloaded the empty
// document it was written into (F5 in a development build, a script's location.reload).
// The reload shows itself by nothing but the end of a download, and leaves a blank
// document without the runtime.
class RefreshRecovery {
 public:
  // The shell has written the host document; has_runtime: the runtime is in it now.
  void Written(bool has_runtime);
  // A download has ended; shell_loading: during the shell's own navigation to the empty
  // document. Whether to write the host document again: only a document that had the
  // runtime and lost it is, and once, so one that never gets it is not written again
  // and again.
  bool Downloaded(bool shell_loading, bool has_runtime);

 private:
  bool runtime_seen_ = false;  // the document had the runtime when last looked at
};

}  // namespace platform::shell::win32
