#include "platform/shell/app.h"

#include <system_error>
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
#include "platform/shell/page_restarts.h"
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

}  // namespace

// Threads: the main thread makes the core and runs RunShell, and the backend runs every
// handler and posted task on it. The delivery, call loop and call tasks touch only the
// members marked shared; the rest is main-thread only.
struct App::Core : std::enable_shared_from_this<App::Core> {
  // What the shell has put into the current document, which is put in again, whole, in
  // every document.
  struct Document {
    bool runtime_put = false;
    bool loaded = false;
    bool script_run = false;
    bool acknowledged = false;
  };

  Core(ShellConfig shell_config, std::shared_ptr<Backend> shell_backend)
      : config(std::move(shell_config)),
        backend(std::move(shell_backend)),
        sink(std::make_shared<PageEventSink>(backend)),
        delivery(queue, sink) {}

  // Answers hold the core weakly, so the call loop is made once the core is shared.
  static std::shared_ptr<Core> Make(ShellConfig config, std::shared_ptr<Backend> backend) {
    auto core = std::make_shared<Core>(std::move(config), std::move(backend));
    core->calls = std::make_unique<CallLoop>(core->bindings, core->SettleLater());
    return core;
  }

  Error Fail(Error error) {
    app_log.Error(error.message());
    Stop();
    return error;
  }

  void Stop() {
    sink->WindowGone();
    delivery.Stop();
    calls->Stop();
    backend->CloseWindow();
  }

  Backend::PageHandlers Handlers() {
    const std::weak_ptr<Core> weak = weak_from_this();
    Backend::PageHandlers handlers;
    handlers.on_message = [weak](std::string text) {
      if (const auto core = weak.lock()) core->OnPageMessage(text);
    };
    handlers.on_document_gone = [weak] {
      if (const auto core = weak.lock()) core->NewDocument();
    };
    handlers.on_host_loaded = [weak] {
      if (const auto core = weak.lock()) core->OnHostLoaded();
    };
    handlers.on_page_ended = [weak](std::string why) {
      if (const auto core = weak.lock()) core->OnPageEnded(why);
    };
    return handlers;
  }

  // Calls and answers of the document before are forgotten with it.
  void NewDocument() {
    ++document_number;
    document = {};
  }

  void OnHostLoaded() {
    NewDocument();
    document.runtime_put = true;
    backend->Evaluate(page_files.runtime_js, nullptr);
  }

  void OnPageEnded(const std::string& why) {
    NewDocument();
    if (restarts.Ended(PageRestarts::Clock::now())) {
      app_log.Error(fmt::format("the page's process ended: {}; loading the page again", why));
      // Not from inside the backend's report of the end.
      backend->Post([weak = weak_from_this()] {
        if (const auto core = weak.lock()) core->backend->LoadHostPage(core->page_files.host_html);
      });
      return;
    }
    app_log.Error(fmt::format(
        "the page's process ended: {}; {} times within {} s, so the page is not loaded again", why,
        PageRestarts::kLimit, PageRestarts::kWindow.count()));
    backend->ClearPage();
  }

  // Answers a call of the given document, in that document only. Runs on the call's
  // task, so it holds the core weakly and looks at it on the main thread only.
  CallLoop::Answer SettleLater() {
    return [weak = weak_from_this(), backend = backend](std::uint64_t document, std::int64_t id,
                                                        const Result<nlohmann::json>& result) {
      std::string script = result.ok() ? SettleScript(id, std::nullopt, EncodeArgs(result.value()))
                                       : SettleScript(id, result.error().message(), "");
      backend->Post([weak, document, script = std::move(script)]() mutable {
        const auto core = weak.lock();
        if (core && core->document_number == document) {
          core->backend->Evaluate(std::move(script), nullptr);
        }
      });
    };
  }

  void OnPageMessage(const std::string& text) {
    std::visit([this](auto&& message) { Handle(message); }, ParsePageMessage(text));
  }

  void Handle(const LoadedMessage&) {
    if (!document.runtime_put || document.loaded) return;
    document.loaded = true;
    backend->Evaluate(BindScript(bindings->names()), nullptr);
    backend->Evaluate(AddStyleScript(config.css.empty() ? page_files.default_css : config.css),
                      nullptr);
    if (config.js.empty()) {
      backend->Evaluate(ReadyScript(), nullptr);
      return;
    }
    document.script_run = true;
    backend->Evaluate(RunPageScript(config.js), nullptr);
  }

  void Handle(const AckMessage&) {
    if (!document.script_run || document.acknowledged) return;
    document.acknowledged = true;
    backend->Evaluate(ReadyScript(), nullptr);
  }

  void Handle(const CallMessage& call) { calls->Submit(call, document_number); }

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
    if (bad.id) SettleLater()(document_number, *bad.id, Error(bad.error));
  }

  // Shared, fixed once made: the backend's Post may be called from any thread.
  const ShellConfig config;
  const std::shared_ptr<Backend> backend;
  const log::NamedLogger app_log{"App"};
  const log::NamedLogger page_log{"Page"};
  // Shared, each guarding its own state.
  const std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
  const std::shared_ptr<PageEventSink> sink;
  EventDelivery delivery;
  std::unique_ptr<CallLoop> calls;  // set by Make, before any other thread exists
  // Shared with call tasks: filled on the main thread before the message loop runs, so
  // before the first page call, and only read afterwards.
  const std::shared_ptr<Bindings> bindings = std::make_shared<Bindings>();

  // Main thread only.
  std::vector<std::shared_ptr<Service>> services;
  ShellPageFiles page_files;
  bool ran = false;
  std::uint64_t document_number = 0;  // which document answers and acknowledgements belong to
  Document document;
  PageRestarts restarts;
};

App::App(ShellConfig config, std::shared_ptr<Backend> backend)
    : core_(Core::Make(std::move(config), std::move(backend))) {}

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
  const Error created = core.backend->CreateWindow(
      config, colour.ok() ? colour.value() : Rgba{255, 255, 255, 255}, core.Handlers());
  if (created) return core.Fail(created);
  if (!colour.ok()) return core.Fail(colour.error());

  try {
    core.delivery.Start();
    core.calls->Start();
  } catch (const std::system_error& e) {
    return core.Fail(Error(fmt::format("unable to start the shell's tasks: {}", e.what())));
  }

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
  core.backend->Post(
      [backend = core.backend, html = core.page_files.host_html] { backend->LoadHostPage(html); });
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
