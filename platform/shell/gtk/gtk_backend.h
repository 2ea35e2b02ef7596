#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/shell/backend.h"

namespace platform::shell::gtk {

// The window on GTK 3 with a WebKitGTK web view. GTK titles are UTF-8, so titles pass
// the language check unchanged.
class GtkBackend final : public Backend {
 public:
  GtkBackend() = default;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;
  ~GtkBackend() override;

  bool unicode_titles() const override { return true; }
  Error CreateWindow(const ShellConfig& config, Rgba background,
                     MessageHandler on_message) override;
  void SetBackground(Rgba background) override;
  void LoadHostPage(std::string html, std::string runtime_js) override;
  void Evaluate(std::string script, std::function<void()> done) override;
  void Post(std::function<void()> task) override;
  void Run() override;
  void CloseWindow() override;
  void OpenUrl(const std::string& url) override;
  void OpenFile(const std::string& absolute_path) override;

 private:
  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean OnMapped(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void OnScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                              gpointer self);
  static gboolean OnInterrupt(gpointer self);

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* background_css_ = nullptr;
  MessageHandler on_message_;
  std::string pending_runtime_;
  bool host_loaded_ = false;
  bool centred_ = false;
  bool running_ = false;
};

}  // namespace platform::shell::gtk
