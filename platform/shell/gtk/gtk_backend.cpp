#include "platform/shell/gtk/gtk_backend.h"

#include <glib-unix.h>

#include <csignal>
#include <utility>

#include <fmt/core.h>

#include "platform/log/named_logger.h"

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

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Task> done(static_cast<Task*>(data));
  GError* raw_error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
  const ErrorRef error(raw_error);
  if (value) g_object_unref(value);
  if (error && !g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    AppLog().Error(fmt::format("script evaluation failed: {}", error->message));
  }
  if (*done) (*done)();
}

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

Error GtkBackend::CreateWindow(const ShellConfig& config, Rgba background,
                               MessageHandler on_message) {
  if (!gtk_init_check(nullptr, nullptr)) return Error("cannot open the display");
  on_message_ = std::move(on_message);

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
  SetBackground(background);

  const auto width = static_cast<gint>(config.width);
  const auto height = static_cast<gint>(config.height);
  if (config.resizable) {
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
  } else {
    // A fixed window takes its child's size: the client area is exactly this.
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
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

void GtkBackend::LoadHostPage(std::string html, std::string runtime_js) {
  if (!view_) return;
  pending_runtime_ = std::move(runtime_js);
  webkit_web_view_load_html(view_, html.c_str(), nullptr);
}

void GtkBackend::Evaluate(std::string script, std::function<void()> done) {
  if (!view_) {
    if (done) done();
    return;
  }
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, OnEvaluated,
                                      std::make_unique<Task>(std::move(done)).release());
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
  auto* backend = static_cast<GtkBackend*>(self);
  if (event != WEBKIT_LOAD_FINISHED || backend->host_loaded_) return;
  backend->host_loaded_ = true;
  backend->Evaluate(std::exchange(backend->pending_runtime_, {}), nullptr);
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
  if (backend->on_message_) backend->on_message_(text.get());
}

gboolean GtkBackend::OnInterrupt(gpointer self) {
  auto* backend = static_cast<GtkBackend*>(self);
  if (backend->running_) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

}  // namespace gtk
}  // namespace platform::shell
