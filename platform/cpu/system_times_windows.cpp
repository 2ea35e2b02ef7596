#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cpu/cpu_times.h"
#include "platform/win32/system_message.h"

namespace platform::cpu {
namespace {

using GetSystemTimesFunction = BOOL(WINAPI*)(FILETIME* idle, FILETIME* kernel, FILETIME* user);

double Ticks(const FILETIME& time) {
  return static_cast<double>(std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

// GetSystemTimes from the kernel32.dll of the system directory, never one found along the
// search path. A failed load is kept and reported by every read.
class GetSystemTimesSource final : public TimesSource {
 public:
  GetSystemTimesSource()
      : module_(LoadLibraryExW(L"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (module_ == nullptr) {
      load_error_ = GetLastError();
      return;
    }
    get_system_times_ = reinterpret_cast<GetSystemTimesFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "GetSystemTimes")));
    if (get_system_times_ == nullptr) load_error_ = GetLastError();
  }
  GetSystemTimesSource(const GetSystemTimesSource&) = delete;
  GetSystemTimesSource& operator=(const GetSystemTimesSource&) = delete;
  ~GetSystemTimesSource() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  Result<std::vector<CpuTimes>> Read(bool per_cpu) override {
    if (per_cpu) return Error("per-processor times are not read on Windows");
    if (get_system_times_ == nullptr) return Error(win32::SystemMessage(load_error_));
    FILETIME idle{}, kernel{}, user{};
    if (!get_system_times_(&idle, &kernel, &user)) {
      return Error(win32::SystemMessage(GetLastError()));
    }
    // The kernel time includes the idle time.
    CpuTimes times;
    times.busy = Ticks(user) + Ticks(kernel) - Ticks(idle);
    times.idle = Ticks(idle);
    return std::vector<CpuTimes>{times};
  }

 private:
  HMODULE module_;
  GetSystemTimesFunction get_system_times_ = nullptr;
  DWORD load_error_ = ERROR_SUCCESS;
};

}  // namespace

TimesSource& SystemTimes() {
  // Loaded once, when the facility is initialised, and never destroyed: the sampling task
  // may still measure while the process exits.
  static GetSystemTimesSource* const source = std::make_unique<GetSystemTimesSource>().release();
  return *source;
}

}  // namespace platform::cpu
