#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pkg/sys/cpu_usage.h"
#include "platform/cpu/total_cpu_percent.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/log/named_logger.h"
#include "platform/shell/runtime.h"
#include "platform/shell/service.h"

namespace sys {

// The statistics service: measures processor use for the page and, once started by the
// shell, emits a reading as "cpu_usage" about once a second.
//
// Threads: GetCPUUsage may run concurrently with itself (one page call each) and with the
// sampling task; each call measures on its own, so the measure must be safe to call from
// several threads at once. Startup runs once, on the main thread, before any page call;
// the logger it sets is only read afterwards.
class Stats final : public platform::shell::Service, public std::enable_shared_from_this<Stats> {
 public:
  // How a measurement is taken: TotalCpuPercent with an interval and the per-processor
  // switch. Tests put canned counters behind it.
  using Measure =
      std::function<platform::Result<std::vector<double>>(std::chrono::nanoseconds, bool)>;
  // How the sampling task is started: by default on a detached thread of its own.
  using StartTask = platform::StartTask;

  static constexpr std::chrono::seconds kInterval{1};
  // The measure's per-processor switch: off, one share for all processors together.
  static constexpr bool kPerProcessor = false;
  static constexpr std::chrono::milliseconds kPause{1};

  Stats();
  explicit Stats(Measure measure);
  Stats(Measure measure, StartTask start_task);

  // One new reading over one second, or none (after a failure line) when the
  // processor times cannot be read.
  std::unique_ptr<CPUUsage> GetCPUUsage();

  // The start hook: takes the service logger, starts the sampling task, returns at once;
  // the error when the task cannot be started.
  platform::Error Startup(platform::shell::ShellRuntime runtime);

  platform::shell::ServiceDescription Describe() override;

  const std::optional<platform::log::NamedLogger>& log() const { return log_; }

 private:
  std::optional<platform::log::NamedLogger> log_;
  Measure measure_;
  StartTask start_task_;
};

// The sampling task's body: measure, emit, pause 1 ms, for as long as the process runs.
// Runs once Startup has set the service logger. A cycle that throws writes one error line
// through it and emits nothing; the next cycle follows after the pause.
[[noreturn]] void SamplingLoop(platform::shell::ShellRuntime runtime, std::shared_ptr<Stats> stats);

// The argument list of one "cpu_usage" event: the reading, or null.
nlohmann::json UsageEventArgs(const CPUUsage* reading);

}  // namespace sys
