#pragma once

#include <vector>

#include "platform/error.h"

namespace platform::cpu {

// Processor time accumulated since the system started, in the source's own unit.
// Busy already holds every non-idle time the system books (user, kernel less idle,
// nice, I/O wait, interrupts, steal).
struct CpuTimes {
  double busy = 0;
  double idle = 0;
  double total() const { return busy + idle; }
};

// Where samples of the accumulated times come from: the system, or a test.
class TimesSource {
 public:
  virtual ~TimesSource() = default;
  // All processors together as one element, or one element per processor.
  virtual Result<std::vector<CpuTimes>> Read(bool per_cpu) = 0;
};

// The running system's times (/proc/stat on Linux, GetSystemTimes on Windows).
TimesSource& SystemTimes();

}  // namespace platform::cpu
