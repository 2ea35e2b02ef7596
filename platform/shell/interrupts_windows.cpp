#include <windows.h>

#include <cstdlib>

#include "platform/shell/interrupts.h"

namespace platform::shell {
namespace {

BOOL WINAPI EndAtOnce(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // Runs on a thread of the system's; nothing of the program's may run on.
  std::_Exit(kEarlyInterruptExitCode);
}

}  // namespace

void InstallEarlyInterruptHandler() {
  // Without a console no interrupt ever arrives; the handler does no harm then. A parent
  // may have started us with Ctrl+C ignored, which children inherit: take it back.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(EndAtOnce, TRUE);
}

}  // namespace platform::shell
