#pragma once

#include <chrono>
#include <vector>

#include "platform/cpu/cpu_times.h"
#include "platform/error.h"

namespace platform::cpu {

// The busy share of the interval between two samples, in percent, 0..100.
double BusyShare(const CpuTimes& first, const CpuTimes& second);

// Samples the times, sleeps for the interval, samples again and gives the busy share of
// the interval: one element for all processors together, or one per processor. A failed
// first sample returns at once, before the sleep.
Result<std::vector<double>> TotalCpuPercent(std::chrono::nanoseconds interval, bool per_cpu,
                                            TimesSource& source = SystemTimes());

}  // namespace platform::cpu
