// The shell with a small test page and a probe service, for the window tests. The page
// reports what it saw through probe.Probe.Report, printed as one "REPORT <text>" line.
//
//   page_probe events     the page's view of "cpu_usage" events, and an endless stream after
//   page_probe calls      page calls: the real GetCPUUsage, two slow calls, refusals
//   page_probe badcolour  a background colour that does not parse
//   page_probe hookerror  a start hook that fails, ahead of one that must not be called
//   page_probe browser <file> <url>  browser actions: the file and URL, then refused ones
//   page_probe nothread   the statistics service when no thread can be had for its task
//   page_probe noscript   no page script: the bare host page under a style sheet of colour
//   page_probe nostyle    no page style sheet: the page reports the sheets it finds

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "../support/probe_line.h"
#include "../support/probe_service.h"
#include "pkg/sys/stats.h"
#include "platform/cpu/total_cpu_percent.h"
#include "platform/shell/app.h"
#include "platform/shell/page_scripts.h"
#include "platform/shell/service.h"
#include "platform/startup/startup.h"

namespace {

using nlohmann::json;
using platform::Error;
using platform::shell::ShellRuntime;

using tarnwick::test::PrintLine;

// The argument lists the events test emits, in order.
json EventLists() {
  json lists = json::array();
  for (int i = 0; i < 200; ++i) {
    switch (i % 4) {
      case 0:
        lists.push_back(json::array({json{{"avg", i}}}));
        break;
      case 1:
        lists.push_back(json::array({nullptr}));
        break;
      case 2:
        lists.push_back(
            json::array({"quote \" backslash \\ line\u2028 \xed\x95\x9c " + std::to_string(i)}));
        break;
      default:
        lists.push_back(json::array({i, json{{"a", json::array({true, false})}}}));
    }
  }
  return lists;
}

class Probe final : public tarnwick::test::ProbeService<Probe> {
 public:
  explicit Probe(bool early_event) : early_event_(early_event) {}

  void Started(const ShellRuntime& runtime) {
    PrintLine("HOOK", "called");
    // Queued before the page exists, so it can never reach a subscriber.
    if (early_event_) runtime.EmitEvent("cpu_usage", json::array({json{{"avg", -1}}}));
  }

  // The events test's stream: every list in order, then the end marker, then events
  // without end, as a sampling task would go on after the window closed.
  bool Go() {
    std::thread([runtime = runtime()] {
      for (const json& args : EventLists()) runtime->EmitEvent("cpu_usage", args);
      runtime->EmitEvent("probe_done", json::array());
      for (;;) runtime->EmitEvent("cpu_usage", json::array({json{{"avg", 0}}}));
    }).detach();
    return true;
  }

  int Slow() {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return 7;
  }

  std::vector<platform::shell::Method> Methods(const std::shared_ptr<Probe>& self) {
    using platform::shell::MakeMethod;
    return {MakeMethod("Go", self, &Probe::Go), MakeMethod("Slow", self, &Probe::Slow)};
  }

 private:
  bool early_event_;
};

// A service whose start hook fails.
class Refuser final : public platform::shell::Service,
                      public std::enable_shared_from_this<Refuser> {
 public:
  Error Startup(ShellRuntime) { return Error("probe refuses to start"); }
  platform::shell::ServiceDescription Describe() override {
    return {"probe",
            "Refuser",
            {platform::shell::MakeMethod("Startup", shared_from_this(), &Refuser::Startup)}};
  }
};

constexpr std::string_view kEventsPage = R"js(
(function () {
  var got = [];
  shell.OnEvent('cpu_usage', function () {
    got.push(JSON.stringify(Array.prototype.slice.call(arguments)));
  });
  shell.OnEvent('probe_done', function () {
    backend.Probe.Report(JSON.stringify(got));
  });
  backend.Probe.Go();
})();
)js";

constexpr std::string_view kCallsPage = R"js(
(function () {
  var results = {};
  var waiting = 6;
  function done(key, value) {
    results[key] = value;
    waiting -= 1;
    if (waiting === 0) backend.Probe.Report(JSON.stringify(results));
  }
  function failed(key) {
    return function (e) { done(key, 'rejected: ' + e.message); };
  }
  // Answers to calls the page runtime did not make go to the test.
  var settle = shell._settle;
  shell._settle = function (id, error, result) {
    if (id >= 1000000) {
      done('raw' + id, { error: error, result: result });
      return;
    }
    settle.apply(shell, arguments);
  };
  var post = function (text) { window.webkit.messageHandlers.shell.postMessage(text); };

  var t0 = Date.now();
  backend.Stats.GetCPUUsage().then(function (usage) {
    done('usage', { value: usage, ms: Date.now() - t0 });
  }, failed('usage'));
  var t1 = Date.now();
  Promise.all([backend.Probe.Slow(), backend.Probe.Slow()]).then(function (values) {
    done('slow', { values: values, ms: Date.now() - t1 });
  }, failed('slow'));
  backend.Stats.GetCPUUsage(1).then(function (v) { done('withArgs', v); }, failed('withArgs'));
  results.startupEntry = typeof backend.Stats.Startup;
  post(JSON.stringify({ kind: 'call', id: 1000001, name: 'sys.Stats.Startup', args: [] }));
  post('{"kind":"call","id":1000002,"name":');
  post('not json at all');
  post(JSON.stringify({ kind: 'call', id: 1000003, name: 'sys.Stats.Nope', args: [] }));
})();
)js";

// Opens what the test names, then what must be refused, and reports when done.
std::string BrowserPage(std::string_view file, std::string_view url) {
  return "shell.Browser.OpenURL(" + platform::shell::JsStringLiteral(url) + ");" +
         "shell.Browser.OpenFile(" + platform::shell::JsStringLiteral(file) + ");" + R"js(
['file:///etc/passwd', 'javascript:alert(1)', 'https://example.org/a b', '-h'].forEach(
  function (url) { shell.Browser.OpenURL(url); });
['/nonexistent/file', '/etc', 'relative/missing'].forEach(
  function (path) { shell.Browser.OpenFile(path); });
backend.Probe.Report('sent');
)js";
}

// What styles the page has when the program gives no style sheet.
constexpr std::string_view kStylesPage = R"js(
(function () {
  var body = window.getComputedStyle(document.body);
  var sheets = Array.prototype.map.call(document.querySelectorAll('style'), function (s) {
    return s.textContent;
  });
  backend.Probe.Report(JSON.stringify(
      { margin: body.marginTop, overflow: body.overflow, sheets: sheets }));
})();
)js";

}  // namespace

int main(int argc, char** argv) {
  platform::startup::Run(nullptr);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "events") PrintLine("EXPECT", EventLists().dump());

  platform::shell::WindowConfig config;
  config.Width = 512;
  config.Height = 512;
  config.Title = "Tarnwick probe";
  config.Colour = mode == "badcolour" ? "#12345" : "#131313";
  config.JS = std::string(mode == "calls" ? kCallsPage : kEventsPage);
  if (mode == "browser" && argc == 4) config.JS = BrowserPage(argv[2], argv[3]);
  if (mode == "noscript") {
    config.JS.clear();
    config.CSS = "html,body{margin:0;height:100%;background:#3c8d2f}";
  }
  if (mode == "nostyle") config.JS = std::string(kStylesPage);

  platform::shell::App app = platform::shell::CreateShell(config);
  if (mode == "hookerror") app.BindService(std::make_shared<Refuser>());
  if (mode == "nothread") {
    // Bound ahead of the probe, whose hook must then not be called.
    app.BindService(std::make_shared<sys::Stats>(
        [](std::chrono::nanoseconds interval, bool per_cpu) {
          return platform::cpu::TotalCpuPercent(interval, per_cpu);
        },
        [](std::function<void()>) {
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }));
  }
  app.BindService(std::make_shared<Probe>(mode == "events"));
  if (mode == "calls") app.BindService(std::make_shared<sys::Stats>());
  (void)app.RunShell();
  return 0;
}
