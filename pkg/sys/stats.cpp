#include "pkg/sys/stats.h"

#include <cmath>
#include <exception>
#include <thread>

#include <fmt/core.h>

#include "platform/log/task_boundary.h"

namespace sys {
namespace {

// Started once Startup has set the service logger, which reports what ends the task.
void SamplingTask(platform::shell::ShellRuntime runtime, const std::shared_ptr<Stats>& stats) {
  platform::log::AtTaskBoundary(*stats->log(), "the sampling task stopped",
                                [&] { SamplingLoop(std::move(runtime), stats); });
}

}  // namespace

std::int64_t RoundShare(double share) {
  // Compares the exact fraction with one half: adding 0.5 and truncating (as some C
  // libraries' round does) turns the largest double below one half into 1.
  const double whole = std::trunc(share);
  const double fraction = share - whole;  // exact for every double
  const auto rounded = static_cast<std::int64_t>(whole);
  if (fraction >= 0.5) return rounded + 1;
  if (fraction <= -0.5) return rounded - 1;
  return rounded;
}

Stats::Stats()
    : Stats([](std::chrono::nanoseconds interval, bool per_cpu) {
        return platform::cpu::TotalCpuPercent(interval, per_cpu);
      }) {}

Stats::Stats(Measure measure) : Stats(std::move(measure), platform::StartDetached) {}

Stats::Stats(Measure measure, StartTask start_task)
    : measure_(std::move(measure)), start_task_(std::move(start_task)) {}

std::unique_ptr<CPUUsage> Stats::GetCPUUsage() {
  const auto shares = measure_(kInterval, kPerProcessor);
  if (!shares.ok() || shares.value().empty()) {
    const std::string reason = shares.ok() ? "no share measured" : shares.error().message();
    if (log_) log_->Error("Unable to get cpu stats: " + reason);
    return nullptr;
  }
  return std::make_unique<CPUUsage>(CPUUsage{RoundShare(shares.value().front())});
}

platform::Error Stats::Startup(platform::shell::ShellRuntime runtime) {
  log_ = runtime.NewNamedLogger("Stats");
  // Starting the thread publishes log_ to it; it is never written again.
  try {
    start_task_(
        [runtime = std::move(runtime), self = shared_from_this()] { SamplingTask(runtime, self); });
  } catch (const std::exception& e) {
    return platform::Error(fmt::format("unable to start the sampling task: {}", e.what()));
  }
  return {};
}

platform::shell::ServiceDescription Stats::Describe() {
  using platform::shell::MakeMethod;
  const auto self = shared_from_this();
  return {"sys",
          "Stats",
          {MakeMethod("GetCPUUsage", self, &Stats::GetCPUUsage),
           MakeMethod("Startup", self, &Stats::Startup)}};
}

nlohmann::json UsageEventArgs(const CPUUsage* reading) {
  return nlohmann::json::array({reading ? nlohmann::json(*reading) : nlohmann::json(nullptr)});
}

void SamplingLoop(platform::shell::ShellRuntime runtime, std::shared_ptr<Stats> stats) {
  const platform::log::NamedLogger& log = *stats->log();
  for (;;) {
    // A cycle that throws emits nothing: the page never gets the old reading again, and
    // the next cycle measures anew.
    platform::log::AtTaskBoundary(log, "a sampling cycle failed", [&] {
      const std::unique_ptr<CPUUsage> reading = stats->GetCPUUsage();
      runtime.EmitEvent("cpu_usage", UsageEventArgs(reading.get()));
    });
    std::this_thread::sleep_for(Stats::kPause);
  }
}

}  // namespace sys
