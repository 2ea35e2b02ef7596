#include "platform/shell/gtk/gtk_backend.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

#include <fmt/core.h>

#include "platform/log/named_logger.h"
#include "platform/shell/navigation_policy.h"

namespace platform::shell {

std::shared_ptr<Backend> NewPlatformBackend() { return std::make_shared<gtk::GtkBackend>(); }

namespace gtk {
namespace {

using Task = std::function<void()>;

// A GObject reference released when it goes out of scope.
template <typename T>
using ObjectRef = std::unique_ptr<T, decltype(&g_object_unref)>;
template <typename T>
ObjectRef<T> Own(T* object) {
  return ObjectRef<T>(object, &g_object_unref);
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorRef = std::unique_ptr<GError, ErrorFree>;

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharRef = std::unique_ptr<char, GFreeDeleter>;

const log::NamedLogger& AppLog() {
  static const log::NamedLogger logger("App");
  return logger;
}

GdkRGBA ToGdk(Rgba colour) { return {colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1.0}; }

gboolean RunTask(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void FreeTask(gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); }

}  // namespace

// One script evaluation in flight.
struct GtkBackend::Evaluation {
  Task done;
  std::shared_ptr<const PageProcess> process;
  std::uint64_t ends_before = 0;

  static void Finished(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* raw_error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
    const ErrorRef error(raw_error);
    if (value) g_object_unref(value);
    if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      // Looked at once the main loop is idle: WebKit may fail the evaluations of a page
      // whose process ended before it reports the end.
      auto report =
          std::make_unique<Task>([process = evaluation->process, ends = evaluation->ends_before,
                                  message = std::string(error->message)] {
            // WebKit's own words for a lost page ("Unsupported result type") say nothing.
            if (!process->alive || process->ends != ends) {
              AppLog().Error("script evaluation failed: there is no page, its process has ended");
            } else {
              AppLog().Error(fmt::format("script evaluation failed: {}", message));
            }
          });
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunTask, report.release(), FreeTask);
    }
    if (evaluation->done) evaluation->done();
  }
};

namespace {

void OnLaunched(GObject*, GAsyncResult* result, gpointer) {
  GError* raw_error = nullptr;
  g_app_info_launch_default_for_uri_finish(result, &raw_error);
  const ErrorRef error(raw_error);
  if (error)
    AppLog().Error(fmt::format("cannot open with the default handler: {}", error->message));
}

void LaunchDefault(const std::string& uri) {
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, OnLaunched, nullptr);
}

struct MemoryPressureFree {
  void operator()(WebKitMemoryPressureSettings* settings) const {
    webkit_memory_pressure_settings_free(settings);
  }
};

// Ephemeral: the program keeps no files, and WebKit would otherwise write to the home
// folder. The page is one small document redrawn every second: a tight memory budget
// makes the web process give back what the redraws leave behind, every few seconds,
// instead of letting its heap grow towards a share of the machine's memory.
ObjectRef<WebKitWebContext> NewWebContext() {
  const std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureFree> memory(
      webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(memory.get(), 50);  // MB
  webkit_memory_pressure_settings_set_conservative_threshold(memory.get(), 0.2);
  webkit_memory_pressure_settings_set_strict_threshold(memory.get(), 0.5);
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), 2.0);  // seconds
  const auto data = Own(webkit_website_data_manager_new_ephemeral());
  return Own(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                                      "memory-pressure-settings", memory.get(), nullptr)));
}

}  // namespace

GtkBackend::~GtkBackend() {
  if (background_css_) g_object_unref(background_css_);
}

Error GtkBackend::CreateWindow(const ShellConfig& config, Rgba background, PageHandlers handlers) {
  if (!gtk_init_check(nullptr, nullptr)) return Error("cannot open the display");
  handlers_ = std::move(handlers);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(OnMapped), this);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  background_css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_),
                                 GTK_STYLE_PROVIDER(background_css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  const auto context = NewWebContext();
  const auto content = Own(webkit_user_content_manager_new());
  const auto settings = Own(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), !config.disable_inspector);
  // Compositing under software rendering costs far more processor time than it saves.
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(content.get(), "script-message-received::shell", G_CALLBACK(OnScriptMessage),
                   this);
  webkit_user_content_manager_register_script_message_handler(content.get(), "shell");

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                       "user-content-manager", content.get(), "settings",
                                       settings.get(), nullptr));
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
  // Without the inspector, no menu either: its Reload and Back are not the page's.
  if (config.disable_inspector) {
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
  }
  SetBackground(background);

  // The view asks for more room once its web process has ended; in a scrolled window
  // that shows no bars and follows no size of its child, the window keeps its size.
  GtkWidget* const frame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(frame), GTK_POLICY_EXTERNAL,
                                 GTK_POLICY_EXTERNAL);
  const auto width = static_cast<gint>(config.width);
  const auto height = static_cast<gint>(config.height);
  if (config.resizable) {
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  } else {
    // A fixed window takes its child's size: the client area is exactly this.
    gtk_widget_set_size_request(frame, width, height);
  }
  gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(view_));
  gtk_container_add(GTK_CONTAINER(window_), frame);
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  return {};
}

void GtkBackend::SetBackground(Rgba background) {
  if (!window_) return;
  const std::string css = fmt::format("window {{ background-color: rgb({},{},{}); }}", background.r,
                                      background.g, background.b);
  gtk_css_provider_load_from_data(background_css_, css.c_str(), -1, nullptr);
  const GdkRGBA rgba = ToGdk(background);
  webkit_web_view_set_background_color(view_, &rgba);
}

void GtkBackend::LoadHostPage(std::string html) {
  if (!view_ || cleared_) return;
  loading_host_ = true;
  host_html_ = std::move(html);
  webkit_web_view_load_html(view_, host_html_.c_str(), nullptr);
}

void GtkBackend::ClearPage() {
  if (!view_) return;
  cleared_ = true;
  process_->alive = false;
  // The window keeps its size and shows only its background.
  gtk_widget_hide(GTK_WIDGET(view_));
}

void GtkBackend::Evaluate(std::string script, std::function<void()> done) {
  // Without a page the evaluation would only fail; what it carried is dropped.
  if (!view_ || !process_->alive) {
    if (done) done();
    return;
  }
  auto evaluation = std::make_unique<Evaluation>();
  evaluation->done = std::move(done);
  evaluation->process = process_;
  evaluation->ends_before = process_->ends;
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, &Evaluation::Finished,
                                      evaluation.release());
}

void GtkBackend::Post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, RunTask, std::make_unique<Task>(std::move(task)).release(),
                  FreeTask);
}

void GtkBackend::Run() {
  if (!window_) return;
  // Replaces the early handler: an interrupt now ends the message loop like a close.
  const guint interrupt = g_unix_signal_add(SIGINT, OnInterrupt, this);
  const guint terminate = g_unix_signal_add(SIGTERM, OnInterrupt, this);
  running_ = true;
  gtk_main();
  running_ = false;
  g_source_remove(interrupt);
  g_source_remove(terminate);
}

void GtkBackend::CloseWindow() {
  if (window_) gtk_widget_destroy(window_);
}

void GtkBackend::OpenUrl(const std::string& url) { LaunchDefault(url); }

void GtkBackend::OpenFile(const std::string& absolute_path) {
  GError* raw_error = nullptr;
  const GCharRef uri(g_filename_to_uri(absolute_path.c_str(), nullptr, &raw_error));
  const ErrorRef error(raw_error);
  if (!uri) {
    AppLog().Error(fmt::format("cannot open \"{}\": {}", absolute_path,
                               error ? error->message : "no file URI"));
    return;
  }
  LaunchDefault(uri.get());
}

void GtkBackend::OnDestroy(GtkWidget*, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->window_ = nullptr;
  backend->view_ = nullptr;
  if (backend->running_) gtk_main_quit();
}

gboolean GtkBackend::OnMapped(GtkWidget* widget, GdkEvent*, gpointer self) {
  // GTK centres the client area; the outer frame is what belongs in the middle of the
  // screen, and its size is known only once the window manager has framed the window.
  // Only the first time: a window the user moved stays where it is.
  auto* backend = static_cast<GtkBackend*>(self);
  if (std::exchange(backend->centred_, true)) return FALSE;
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDisplay* display = gdk_window_get_display(window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return FALSE;
  GdkRectangle screen;
  gdk_monitor_get_geometry(monitor, &screen);
  GdkRectangle frame;
  gdk_window_get_frame_extents(window, &frame);
  const int x = screen.x + screen.width / 2 - frame.width / 2;
  const int y = screen.y + screen.height / 2 - frame.height / 2;
  if (frame.x != x || frame.y != y) gtk_window_move(GTK_WINDOW(widget), x, y);
  return FALSE;
}

void GtkBackend::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Only the host document loads (see OnDecidePolicy), so each load is a new one.
  auto* backend = static_cast<GtkBackend*>(self);
  if (event == WEBKIT_LOAD_COMMITTED) {
    backend->loading_host_ = false;
    backend->process_->alive = !backend->cleared_;
    if (backend->handlers_.on_document_gone) backend->handlers_.on_document_gone();
  } else if (event == WEBKIT_LOAD_FINISHED && backend->process_->alive) {
    if (backend->handlers_.on_host_loaded) backend->handlers_.on_host_loaded();
  }
}

gboolean GtkBackend::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // WebKit's own handling
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  Navigation navigation;
  navigation.kind =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? Navigation::Kind::kNewWindow
      : webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD
          ? Navigation::Kind::kReload
          : Navigation::Kind::kLoad;
  navigation.uri = uri ? uri : "";
  navigation.shell_loads_host = backend->loading_host_;
  const NavigationDecision verdict = DecideNavigation(navigation);
  if (verdict == NavigationDecision::kAllow) {
    backend->loading_host_ = false;  // the shell's load, once
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationDecision::kLoadHostAgain) {
    backend->Post([backend] { backend->LoadHostPage(backend->host_html_); });
  }
  return TRUE;
}

void GtkBackend::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->process_->alive = false;
  ++backend->process_->ends;
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "it exceeded its memory limit"
                        : "it was ended";
  if (backend->handlers_.on_page_ended) backend->handlers_.on_page_ended(why);
}

gboolean GtkBackend::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                   WebKitHitTestResult*, gpointer) {
  return TRUE;  // handled: no menu
}

void GtkBackend::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) {
    AppLog().Error("page message is not a text");
    return;
  }
  const GCharRef text(jsc_value_to_string(value));
  if (backend->handlers_.on_message) backend->handlers_.on_message(text.get());
}

gboolean GtkBackend::OnInterrupt(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  if (backend->running_) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

}  // namespace gtk
}  // namespace platform::shell
