#include "platform/cpu/initialize.h"

#include "platform/cpu/cpu_times.h"
#include "platform/startup/initialization.h"

namespace platform::cpu {

void Initialize() {
  static startup::Initialization once;
  once.Request("processor-time facility", [] { SystemTimes(); });
}

}  // namespace platform::cpu
