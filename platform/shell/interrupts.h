#pragma once

namespace platform::shell {

// Exit code of a console interrupt that comes before the shell handles interrupts.
inline constexpr int kEarlyInterruptExitCode = 2;

// Makes SIGINT and SIGTERM (Ctrl+C, Ctrl+Break on Windows) end the process at once with
// kEarlyInterruptExitCode. RunShell later replaces this with its own handler, so the
// process has one interrupt mechanism in either phase.
void InstallEarlyInterruptHandler();

}  // namespace platform::shell
