#include "platform/cpu/total_cpu_percent.h"

#include <algorithm>
#include <thread>

namespace platform::cpu {

double BusyShare(const CpuTimes& first, const CpuTimes& second) {
  if (second.busy <= first.busy) return 0;
  if (second.total() <= first.total()) return 100;
  const double share = (second.busy - first.busy) / (second.total() - first.total()) * 100;
  return std::clamp(share, 0.0, 100.0);
}

Result<std::vector<double>> TotalCpuPercent(std::chrono::nanoseconds interval, bool per_cpu,
                                            TimesSource& source) {
  auto first = source.Read(per_cpu);
  if (!first.ok()) return first.error();
  std::this_thread::sleep_for(interval);
  auto second = source.Read(per_cpu);
  if (!second.ok()) return second.error();

  const std::vector<CpuTimes>& before = first.value();
  const std::vector<CpuTimes>& after = second.value();
  if (before.size() != after.size()) return Error("the number of processors changed");
  std::vector<double> shares;
  shares.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) shares.push_back(BusyShare(before[i], after[i]));
  return shares;
}

}  // namespace platform::cpu
