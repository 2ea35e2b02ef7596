#pragma once

#include <memory>

#include "platform/error.h"
#include "platform/shell/backend.h"
#include "platform/shell/service.h"
#include "platform/shell/window_config.h"

namespace platform::shell {

// The application handle: one window, its page and the services bound to it. Made,
// given its services and run on the process's main thread (the one that initialised the
// shell); only config() may be read from other threads.
class App {
 public:
  App(ShellConfig config, std::shared_ptr<Backend> backend);
  App(App&&) noexcept = default;
  App& operator=(App&&) noexcept = default;
  ~App();

  const ShellConfig& config() const;

  // Records the service; it is bound, and its start hook called, when the shell runs.
  // Before RunShell only.
  void BindService(std::shared_ptr<Service> service);

  // Creates and shows the window, starts the event and call loops, binds the services,
  // calls their start hooks, then runs the message loop, during which the page is
  // loaded (again after every reload or end of its process). Returns once the window
  // has closed, or at once with the error (also logged by the logger "App") when
  // start-up fails. Once per App, on the main thread: a second call, or one from
  // another thread, fails without a window.
  Error RunShell();

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

// The shell's defaults with the program's configuration taken over; never fails.
App CreateShell(const WindowConfig& config);

}  // namespace platform::shell
