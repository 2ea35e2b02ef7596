// A console interrupt reaching a program that was started with Ctrl+C ignored, as a parent
// can leave it for its children: the early handler must still end it with its exit code.
//
//   interrupt_probe             starts itself as the child on this console, interrupts
//                               the console, prints the child's exit code; 0 when it is 2
//   interrupt_probe child <h>   ignores Ctrl+C, installs the handler, sets event <h>, waits
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/shell/interrupts.h"

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

int Child(HANDLE ready) {
  SetConsoleCtrlHandler(nullptr, TRUE);
  platform::shell::InstallEarlyInterruptHandler();
  SetEvent(ready);
  Sleep(60000);
  return 0;
}

// The interrupt goes to every process on the console, this one too.
BOOL WINAPI Survive(DWORD) { return TRUE; }

int Fail(const char* what) {
  std::printf("interrupt probe: %s (error %lu)\n", what, GetLastError());
  return 1;
}

int Parent() {
  SetConsoleCtrlHandler(Survive, TRUE);
  if (GetConsoleWindow() == nullptr) return Fail("no console");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const Handle ready(CreateEventW(&inherit, TRUE, FALSE, nullptr));
  if (!ready) return Fail("no event");

  std::wstring exe(MAX_PATH, L'\0');
  exe.resize(GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size())));
  std::wstring command =
      L"\"" + exe + L"\" child " + std::to_wstring(reinterpret_cast<std::uintptr_t>(ready.get()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return Fail("cannot start the child");
  }
  const Handle process(info.hProcess);
  const Handle thread(info.hThread);

  if (WaitForSingleObject(ready.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    return Fail("the child did not get ready");
  }
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    TerminateProcess(process.get(), 1);
    return Fail("cannot interrupt the console");
  }
  if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    std::printf("interrupt probe: the child still runs after the interrupt\n");
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  std::printf("interrupt probe: child exit code %lu\n", code);
  return code == platform::shell::kEarlyInterruptExitCode ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "child") {
    return Child(reinterpret_cast<HANDLE>(std::stoull(argv[2])));
  }
  return Parent();
}
