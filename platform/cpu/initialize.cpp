#include "platform/cpu/initialize.h"

#include "platform/cpu/cpu_times.h"
#include "platform/initialization.h"

namespace platform::cpu {

void Initialize() {
  static Initialization once;
  once.Request("processor-time facility", [] { SystemTimes(); });
}

}  // namespace platform::cpu
