#include "platform/shell/initialize.h"

#include "platform/initialization.h"
#include "platform/log/logger.h"
#include "platform/shell/interrupts.h"
#include "platform/shell/shell_assets.h"

namespace platform::shell {
namespace {

std::thread::id& MainThreadId() {
  static std::thread::id id;
  return id;
}

}  // namespace

void Initialize() {
  static Initialization once;
  once.Request("window shell", [] {
    log::Logger& logger = log::Logger::Process();
    logger.SetSink(log::Logger::StandardOutput());
    logger.SetLevel(log::Level::Debug);
    InstallEarlyInterruptHandler();
    MainThreadId() = std::this_thread::get_id();
    RegisterShellAssets();
  });
}

std::thread::id MainThread() { return MainThreadId(); }

}  // namespace platform::shell
