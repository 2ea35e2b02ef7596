#include <signal.h>
#include <unistd.h>

#include "platform/shell/interrupts.h"

namespace platform::shell {
namespace {

void EndAtOnce(int) { _exit(kEarlyInterruptExitCode); }

}  // namespace

void InstallEarlyInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = EndAtOnce;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform::shell
