// The shell with the program's real page and the real statistics service, driven by the
// window test through standard input, one command a line:
//
//   readings <n>   let the statistics service take n more real readings (it takes none
//                  until told, so the test knows which readings the page was sent)
//   emit <json>    emit "cpu_usage" with the JSON argument list, as the service would
//   probe          evaluate the probe script in the page; it answers with one
//                  "REPORT <json>" line: the gauge's labels, arc and box, the readings
//                  the page received since the first probe in its document, the
//                  context menu and drag events it saw since then, the answers to page
//                  calls it was given since then (each as [error, result text]), and
//                  that document's mark;
//                  nothing before the page has loaded
//   script <js>    evaluate the script in the page, as anything in the page could run it
//
// Every real reading the sampling task takes is printed as "MEASURED <share>"; one that a
// page call takes, as "CALL DONE <share>" when the call's thread ends, which is after the
// call has handed on its answer. With the argument "release"
// the window is made as a release build makes it (no inspector, no context menu), in
// whatever configuration the probe was built.

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "../support/probe_line.h"
#include "../support/probe_service.h"
#include "page_assets.h"
#include "pkg/sys/stats.h"
#include "platform/assets/asset_store.h"
#include "platform/cpu/total_cpu_percent.h"
#include "platform/detached_task.h"
#include "platform/shell/app.h"
#include "platform/shell/backend.h"
#include "platform/shell/service.h"
#include "platform/startup/startup.h"
#include "program_window.h"

namespace {

using nlohmann::json;
using platform::Error;
using platform::shell::ShellRuntime;

using tarnwick::test::PrintLine;

// Holds the statistics service's measurements back until the test allows them.
class ReadingGate {
 public:
  void Allow(int count) {
    const std::lock_guard lock(mutex_);
    allowed_ += count;
    changed_.notify_all();
  }

  void Pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return allowed_ > 0; });
    --allowed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int allowed_ = 0;
};

thread_local bool on_sampling_task = false;

void StartSamplingTask(std::function<void()> task) {
  platform::StartDetached([task = std::move(task)] {
    on_sampling_task = true;
    task();
  });
}

// A call's thread ends only once its answer has been posted, so the line is the test's
// sign that whatever the shell does with the answer comes before what it is asked next.
struct CallThreadEnd {
  std::string share;
  ~CallThreadEnd() { PrintLine("CALL DONE", share); }
};

sys::Stats::Measure GatedMeasure(std::shared_ptr<ReadingGate> gate) {
  return [gate](std::chrono::nanoseconds interval, bool per_cpu) {
    gate->Pass();
    auto shares = platform::cpu::TotalCpuPercent(interval, per_cpu);
    if (shares.ok() && !shares.value().empty()) {
      // Exact, so that the test rounds the very value the service rounds.
      std::string share = fmt::format("{}", shares.value().front());
      if (on_sampling_task) {
        PrintLine("MEASURED", share);
      } else {
        thread_local CallThreadEnd end;
        end.share = std::move(share);
      }
    }
    return shares;
  };
}

// Installs a recorder of the readings on its first run (after the gauge subscribed, so
// it sees each reading after the gauge has), then reports what the page shows.
constexpr std::string_view kProbeScript = R"js(
(function () {
  // Before the page has loaded there is nothing to probe nor anyone to tell.
  if (!window.backend || !backend.Probe) return;
  var probe = window.probe;
  if (!probe) {
    probe = window.probe = { readings: [], document: String(Math.random()), menus: 0,
                              drags: 0, answers: [] };
    shell.OnEvent('cpu_usage', function () {
      probe.readings.push(Array.prototype.slice.call(arguments));
    });
    // Every answer the shell puts into this document, whichever call it is for.
    var settle = shell._settle;
    shell._settle = function (id, errorText, jsonResultText) {
      probe.answers.push([errorText, jsonResultText]);
      return settle.apply(this, arguments);
    };
    document.addEventListener('contextmenu', function () { probe.menus += 1; });
    document.addEventListener('dragenter', function () { probe.drags += 1; });
  }
  var state = { apps: document.querySelectorAll('#app').length, readings: probe.readings,
                document: probe.document, menus: probe.menus, drags: probe.drags,
                answers: probe.answers };
  var svg = document.querySelector('#app svg.apexcharts-svg');
  if (svg) {
    var text = function (selector) {
      var node = svg.querySelector(selector);
      return node ? node.textContent : null;
    };
    var arc = svg.querySelector('.apexcharts-radial-series path');
    var track = svg.querySelector('.apexcharts-radialbar-track path');
    var ring = track.getBoundingClientRect();
    state.label = text('.apexcharts-datalabel-label');
    state.value = text('.apexcharts-datalabel-value');
    state.filled = arc ? arc.getTotalLength() / track.getTotalLength() : 0;
    // The track's centre line, in the page's pixels.
    state.ring = { x: ring.left + ring.width / 2, y: ring.top + ring.height / 2,
                   r: ring.width / 2 };
    state.stroke = parseFloat(track.getAttribute('stroke-width'));
  }
  backend.Probe.Report(JSON.stringify(state));
})();
void 0
)js";

class Probe final : public tarnwick::test::ProbeService<Probe> {
 public:
  Probe(std::shared_ptr<platform::shell::Backend> backend, std::shared_ptr<ReadingGate> gate)
      : backend_(std::move(backend)), gate_(std::move(gate)) {}

  void Started(const ShellRuntime& runtime) {
    std::thread([runtime, backend = backend_, gate = gate_] {
      for (std::string line; std::getline(std::cin, line);) {
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        int count = 0;
        if (command == "readings" &&
            std::from_chars(rest.data(), rest.data() + rest.size(), count).ec == std::errc()) {
          gate->Allow(count);
        } else if (command == "emit") {
          json args = json::parse(rest, nullptr, false);
          if (args.is_discarded()) {
            PrintLine("UNKNOWN", line);
          } else {
            runtime.EmitEvent("cpu_usage", std::move(args));
          }
        } else if (command == "probe") {
          backend->Post([backend] { backend->Evaluate(std::string(kProbeScript), nullptr); });
        } else if (command == "script") {
          backend->Post([backend, rest] { backend->Evaluate(rest, nullptr); });
        } else {
          PrintLine("UNKNOWN", line);
        }
      }
    }).detach();
  }

 private:
  std::shared_ptr<platform::shell::Backend> backend_;
  std::shared_ptr<ReadingGate> gate_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool release_rules = argc > 1 && std::string_view(argv[1]) == "release";
  platform::startup::Run(RegisterPageAssets);
  using platform::assets::AssetStore;
  const AssetStore& store = AssetStore::Process();

  // The program's own window, with its page.
  const platform::shell::WindowConfig config =
      ProgramWindowConfig(store.LoadAsset(AssetStore::kRootGroup, kPageScriptPath),
                          store.LoadAsset(AssetStore::kRootGroup, kPageStylePath));

  const std::shared_ptr<platform::shell::Backend> backend = platform::shell::NewPlatformBackend();
  const auto gate = std::make_shared<ReadingGate>();
  platform::shell::App app(
      platform::shell::TakeOverConfig(config, {release_rules, backend->unicode_titles()}), backend);
  app.BindService(std::make_shared<sys::Stats>(GatedMeasure(gate), StartSamplingTask));
  app.BindService(std::make_shared<Probe>(backend, gate));
  (void)app.RunShell();
  return 0;
}
