#include "platform/cpu/proc_stat.h"

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::cpu {
namespace {

// Fields of a processor line, in the kernel's order.
enum Field { kUser, kNice, kSystem, kIdle, kIowait, kIrq, kSoftirq, kSteal, kFieldCount };
// Kernels before 2.6 stop after idle; later fields then count as zero.
constexpr std::size_t kRequiredFields = kIdle + 1;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

bool IsPerCpuName(std::string_view name) {
  if (name.size() <= 3 || name.substr(0, 3) != "cpu") return false;
  return name.find_first_not_of("0123456789", 3) == std::string_view::npos;
}

Result<CpuTimes> ParseLine(const std::vector<std::string_view>& words) {
  if (words.size() - 1 < kRequiredFields) {
    return Error(fmt::format("/proc/stat: {} line has {} fields, need at least {}", words[0],
                             words.size() - 1, kRequiredFields));
  }
  std::array<std::uint64_t, kFieldCount> values{};
  for (std::size_t i = 0; i < kFieldCount && i + 1 < words.size(); ++i) {
    const std::string_view word = words[i + 1];
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), values[i]);
    if (ec == std::errc::result_out_of_range) {
      return Error(fmt::format("/proc/stat: {} value {} is out of range", words[0], word));
    }
    if (ec != std::errc() || end != word.data() + word.size()) {
      return Error(fmt::format("/proc/stat: {} value {} is not a number", words[0], word));
    }
  }
  CpuTimes times;
  for (const Field f : {kUser, kNice, kSystem, kIowait, kIrq, kSoftirq, kSteal}) {
    times.busy += static_cast<double>(values[f]);
  }
  times.idle = static_cast<double>(values[kIdle]);
  return times;
}

}  // namespace

Result<std::vector<CpuTimes>> ParseProcStat(std::string_view text, bool per_cpu) {
  std::vector<CpuTimes> all;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);

    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    const bool wanted = per_cpu ? IsPerCpuName(words[0]) : words[0] == "cpu";
    if (!wanted) continue;
    auto times = ParseLine(words);
    if (!times.ok()) return times.error();
    all.push_back(times.value());
    if (!per_cpu) break;
  }
  if (all.empty()) {
    return Error(per_cpu ? "/proc/stat: no per-processor lines" : "/proc/stat: no cpu line");
  }
  return all;
}

}  // namespace platform::cpu
