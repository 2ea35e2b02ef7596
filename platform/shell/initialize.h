#pragma once

#include <thread>

namespace platform::shell {

// Brings up the window shell once per process: the process-wide logger on standard
// output at debug level, the early console-interrupt handler (exit code 2 until
// RunShell installs its own), the main thread fixed, and the shell's own assets
// registered.
void Initialize();

// The thread that initialised the shell: the one that must run RunShell.
std::thread::id MainThread();

}  // namespace platform::shell
