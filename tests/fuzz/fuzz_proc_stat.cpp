// /proc/stat text as the processor-time facility parses it: any bytes must give either
// times or an error, never a crash or a share outside 0..100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cpu/proc_stat.h"
#include "platform/cpu/total_cpu_percent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first half and the rest as two samples, so the share rules see odd pairs too.
  const std::string_view first = text.substr(0, size / 2);
  const std::string_view second = text.substr(size / 2);
  for (const bool per_cpu : {false, true}) {
    const auto a = platform::cpu::ParseProcStat(first, per_cpu);
    const auto b = platform::cpu::ParseProcStat(second, per_cpu);
    if (!a.ok() || !b.ok()) continue;
    const std::size_t n = std::min(a.value().size(), b.value().size());
    for (std::size_t i = 0; i < n; ++i) {
      const double share = platform::cpu::BusyShare(a.value()[i], b.value()[i]);
      if (!(share >= 0 && share <= 100)) std::abort();
    }
  }
  return 0;
}
