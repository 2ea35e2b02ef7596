#pragma once

#include <string_view>
#include <vector>

#include "platform/cpu/cpu_times.h"
#include "platform/error.h"

namespace platform::cpu {

// Reads the processor lines of /proc/stat's text: the aggregate "cpu" line, or the
// "cpuN" lines. busy = user + nice + system + iowait + irq + softirq + steal; guest
// times are already inside user and nice.
Result<std::vector<CpuTimes>> ParseProcStat(std::string_view text, bool per_cpu);

}  // namespace platform::cpu
