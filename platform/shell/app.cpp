#include "platform/shell/app.h"

#include <thread>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include "platform/assets/asset_store.h"
#include "platform/log/logger.h"
#include "platform/log/named_logger.h"
#include "platform/shell/binding.h"
#include "platform/shell/browser_action.h"
#include "platform/shell/event_delivery.h"
#include "platform/shell/event_queue.h"
#include "platform/shell/initialize.h"
#include "platform/shell/page_calls.h"
#include "platform/shell/page_event_sink.h"
#include "platform/shell/page_message.h"
#include "platform/shell/page_scripts.h"
#include "platform/shell/runtime.h"
#include "platform/shell/shell_assets.h"

namespace platform::shell {
namespace {

#ifdef TARNWICK_RELEASE
constexpr bool kReleaseBuild = true;
#else
constexpr bool kReleaseBuild = false;
#endif

// Larger than any screen; keeps the window system from being asked for nonsense.
constexpr std::int64_t kMaxClientSide = 16384;

struct ShellPageFiles {
  std::string runtime_js;
  std::string host_html;
  std::string default_css;
};

ShellPageFiles LoadShellPageFiles() {
  const assets::AssetStore& store = assets::AssetStore::Process();
  const std::string_view root = assets::AssetStore::kRootGroup;
  return {store.LoadAsset(root, kRuntimeScriptPath), store.LoadAsset(root, kHostPagePath),
          store.LoadAsset(root, kDefaultStylePath)};
}

CallLoop::Answer SettleThrough(std::shared_ptr<Backend> backend) {
  return [backend](std::int64_t id, const Result<nlohmann::json>& result) {
    std::string script = result.ok() ? SettleScript(id, std::nullopt, EncodeArgs(result.value()))
                                     : SettleScript(id, result.error().message(), "");
    backend->Post([backend, script = std::move(script)]() mutable {
      backend->Evaluate(std::move(script), nullptr);
    });
  };
}

}  // namespace

struct App::Core {
  Core(ShellConfig shell_config, std::shared_ptr<Backend> shell_backend)
      : config(std::move(shell_config)),
        backend(std::move(shell_backend)),
        sink(std::make_shared<PageEventSink>(backend)),
        delivery(queue, sink),
        calls(bindings, SettleThrough(backend)) {}

  Error Fail(Error error) {
    app_log.Error(error.message());
    Stop();
    return error;
  }

  void Stop() {
    sink->WindowGone();
    delivery.Stop();
    calls.Stop();
    backend->CloseWindow();
  }

  void OnPageMessage(const std::string& text) {
    std::visit([this](auto&& message) { Handle(message); }, ParsePageMessage(text));
  }

  void Handle(const LoadedMessage&) {
    if (page_loaded) return;
    page_loaded = true;
    backend->Evaluate(BindScript(bindings->names()), nullptr);
    backend->Evaluate(AddStyleScript(config.css.empty() ? page_files.default_css : config.css),
                      nullptr);
    if (config.js.empty()) {
      backend->Evaluate(ReadyScript(), nullptr);
      return;
    }
    page_script_run = true;
    backend->Evaluate(RunPageScript(config.js), nullptr);
  }

  void Handle(const AckMessage&) {
    if (!page_script_run || page_acknowledged) return;
    page_acknowledged = true;
    backend->Evaluate(ReadyScript(), nullptr);
  }

  void Handle(const CallMessage& call) { calls.Submit(call); }

  void Handle(const EmitMessage& event) {
    // Nothing on the native side subscribes to page events.
    app_log.Debug(fmt::format("event \"{}\" from the page has no subscriber", event.name));
  }

  void Handle(const LogMessage& line) { page_log.Write(line.level, line.message); }

  void Handle(const BrowserMessage& request) {
    const Result<BrowserTarget> target = CheckBrowserTarget(request.action, request.target);
    if (!target.ok()) {
      app_log.Error(target.error().message());
      return;
    }
    if (target.value().kind == BrowserTarget::Kind::kUrl) {
      backend->OpenUrl(target.value().value);
    } else {
      backend->OpenFile(target.value().value);
    }
  }

  void Handle(const BadMessage& bad) {
    app_log.Error(bad.error);
    if (bad.id) SettleThrough(backend)(*bad.id, Error(bad.error));
  }

  ShellConfig config;
  std::shared_ptr<Backend> backend;
  std::vector<std::shared_ptr<Service>> services;
  std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
  std::shared_ptr<PageEventSink> sink;
  EventDelivery delivery;
  // Filled once before the message loop runs, only read afterwards.
  std::shared_ptr<Bindings> bindings = std::make_shared<Bindings>();
  CallLoop calls;
  ShellPageFiles page_files;
  log::NamedLogger app_log{"App"};
  log::NamedLogger page_log{"Page"};
  bool ran = false;
  bool page_loaded = false;
  bool page_script_run = false;
  bool page_acknowledged = false;
};

App::App(ShellConfig config, std::shared_ptr<Backend> backend)
    : core_(std::make_shared<Core>(std::move(config), std::move(backend))) {}

App::~App() = default;

const ShellConfig& App::config() const { return core_->config; }

void App::BindService(std::shared_ptr<Service> service) {
  if (service) core_->services.push_back(std::move(service));
}

Error App::RunShell() {
  if (kReleaseBuild) log::Logger::Process().SetLevel(log::Level::Error);
  Core& core = *core_;
  if (core.ran) return core.Fail(Error("the shell has run already"));
  core.ran = true;
  if (MainThread() != std::thread::id() && MainThread() != std::this_thread::get_id()) {
    return core.Fail(Error("the shell must run on the process's main thread"));
  }
  core.page_files = LoadShellPageFiles();
  if (core.page_files.runtime_js.empty() || core.page_files.host_html.empty()) {
    return core.Fail(Error("the shell's page runtime or host document is not registered"));
  }
  const ShellConfig& config = core.config;
  if (config.width <= 0 || config.height <= 0 || config.width > kMaxClientSide ||
      config.height > kMaxClientSide) {
    return core.Fail(
        Error(fmt::format("window size {} x {} is out of range", config.width, config.height)));
  }

  // The colour is needed before the window exists to paint its first frame; a bad one
  // ends start-up only once the window is shown.
  const Result<Rgba> colour = ParseColour(config.colour);
  const std::weak_ptr<Core> weak = core_;
  const Error created = core.backend->CreateWindow(
      config, colour.ok() ? colour.value() : Rgba{255, 255, 255, 255}, [weak](std::string text) {
        if (const auto core = weak.lock()) core->OnPageMessage(text);
      });
  if (created) return core.Fail(created);
  if (!colour.ok()) return core.Fail(colour.error());

  core.delivery.Start();
  core.calls.Start();

  std::vector<ServiceDescription> descriptions;
  for (const auto& service : core.services) descriptions.push_back(service->Describe());
  Result<Bindings> bound = BindServices(descriptions);
  if (!bound.ok()) return core.Fail(bound.error());
  *core.bindings = std::move(bound).value();

  const ShellRuntime runtime(core.queue);
  for (const StartHook& hook : core.bindings->hooks) {
    if (const Error error = hook.call(runtime)) return core.Fail(error);
  }

  core.backend->Post(
      [backend = core.backend, rgba = colour.value()] { backend->SetBackground(rgba); });
  core.backend->Post([backend = core.backend, html = core.page_files.host_html,
                      runtime_js = core.page_files.runtime_js]() mutable {
    backend->LoadHostPage(std::move(html), std::move(runtime_js));
  });
  core.backend->Run();
  core.Stop();
  return {};
}

App CreateShell(const WindowConfig& config) {
  std::shared_ptr<Backend> backend = NewPlatformBackend();
  const TakeOverRules rules{kReleaseBuild, backend->unicode_titles()};
  return App(TakeOverConfig(config, rules), std::move(backend));
}

}  // namespace platform::shell
