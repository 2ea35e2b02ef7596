// The shell and the real statistics service with a small test page and a probe service,
// for the fault runs. The page reports through probe.Probe.Report, printed as one
// "REPORT <text>" line.
//
//   fault_probe nulls     counts the "cpu_usage" events by kind and times a page call of
//                         GetCPUUsage, reporting twice a second
//   fault_probe stall     the probe emits numbered events as fast as it can; the page
//                         blocks its script thread for 10 s on one of them
//   fault_probe inflight  a page call of GetCPUUsage always in flight and a slow probe
//                         call that outlasts the window

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "../support/probe_line.h"
#include "../support/probe_service.h"
#include "pkg/sys/stats.h"
#include "platform/shell/app.h"
#include "platform/shell/service.h"
#include "platform/startup/startup.h"

namespace {

using nlohmann::json;
using platform::Error;
using platform::shell::ShellRuntime;

// CLOCK_MONOTONIC in milliseconds, the clock the test reads as well.
double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

using tarnwick::test::PrintLine;

class Probe final : public tarnwick::test::ProbeService<Probe> {
 public:
  // Emits "seq" with 0 .. count-1, then "seq_done"; prints each number once EmitEvent
  // has returned.
  bool Go(int count) {
    std::thread([runtime = runtime(), count] {
      for (int i = 0; i < count; ++i) {
        runtime->EmitEvent("seq", json::array({i}));
        PrintLine("EMITTED", fmt::format("{} {:.3f}", i, MonotonicMs()));
      }
      runtime->EmitEvent("seq_done", json::array());
    }).detach();
    return true;
  }

  // Outlasts any test: still running when the window closes.
  bool Slow() {
    PrintLine("SLOW", "started");
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return true;
  }

  std::vector<platform::shell::Method> Methods(const std::shared_ptr<Probe>& self) {
    using platform::shell::MakeMethod;
    return {MakeMethod("Go", self, &Probe::Go), MakeMethod("Slow", self, &Probe::Slow)};
  }
};

constexpr std::string_view kNullsPage = R"js(
(function () {
  var nulls = 0, readings = 0, other = 0;
  shell.OnEvent('cpu_usage', function (usage) {
    if (arguments.length === 1 && usage === null) nulls += 1;
    else if (arguments.length === 1 && usage && typeof usage.avg === 'number') readings += 1;
    else other += 1;
  });
  function tick() {
    var t0 = Date.now();
    backend.Stats.GetCPUUsage().then(function (usage) {
      backend.Probe.Report(JSON.stringify({ nulls: nulls, readings: readings, other: other,
                                            call: usage, callMs: Date.now() - t0 }));
      setTimeout(tick, 500);
    });
  }
  tick();
})();
)js";

constexpr std::string_view kStallPage = R"js(
(function () {
  var got = [];
  shell.OnEvent('seq', function (i) {
    got.push(i);
    if (i === 5) {
      var until = Date.now() + 10000;
      while (Date.now() < until) {}
    }
  });
  shell.OnEvent('seq_done', function () { backend.Probe.Report(JSON.stringify(got)); });
  backend.Probe.Go(400);
})();
)js";

constexpr std::string_view kInFlightPage = R"js(
(function () {
  function again() { backend.Stats.GetCPUUsage().then(again); }
  again();
  backend.Probe.Slow();
  backend.Probe.Report('calling');
})();
)js";

}  // namespace

int main(int argc, char** argv) {
  platform::startup::Run(nullptr);
  const std::string mode = argc > 1 ? argv[1] : "";

  platform::shell::WindowConfig config;
  config.Width = 512;
  config.Height = 512;
  config.Title = "Tarnwick fault probe";
  config.Colour = "#131313";
  config.JS = std::string(mode == "nulls"   ? kNullsPage
                          : mode == "stall" ? kStallPage
                                            : kInFlightPage);

  platform::shell::App app = platform::shell::CreateShell(config);
  app.BindService(std::make_shared<Probe>());
  if (mode != "stall") app.BindService(std::make_shared<sys::Stats>());
  (void)app.RunShell();
  PrintLine("RETURNED", fmt::format("{:.3f}", MonotonicMs()));
  return 0;
}
