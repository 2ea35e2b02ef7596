#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/shell/backend.h"

namespace platform::shell::gtk {

// The window on GTK 3 with a WebKitGTK web view. GTK titles are UTF-8, so titles pass
// the language check unchanged. The page runs in a web process of WebKit's; when that
// ends, the view keeps its last frame, so the core is told and decides what comes next.
class GtkBackend final : public Backend {
 public:
  GtkBackend() = default;
  GtkBackend(const GtkBackend&) = delete;
  GtkBackend& operator=(const GtkBackend&) = delete;
  ~GtkBackend() override;

  bool unicode_titles() const override { return true; }
  Error CreateWindow(const ShellConfig& config, Rgba background, PageHandlers handlers) override;
  void SetBackground(Rgba background) override;
  void LoadHostPage(std::string html) override;
  void ClearPage() override;
  void Evaluate(std::string script, std::function<void()> done) override;
  void Post(std::function<void()> task) override;
  void Run() override;
  void CloseWindow() override;
  void OpenUrl(const std::string& url) override;
  void OpenFile(const std::string& absolute_path) override;

 private:
  struct Evaluation;

  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean OnMapped(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                  gpointer self);
  static void OnScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                              gpointer self);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer self);
  static gboolean OnInterrupt(gpointer self);

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* background_css_ = nullptr;
  PageHandlers handlers_;
  // The page's process as evaluations in flight see it, which may outlive the backend.
  struct PageProcess {
    bool alive = false;  // a page is there to evaluate scripts in
    std::uint64_t ends = 0;
  };
  std::shared_ptr<PageProcess> process_ = std::make_shared<PageProcess>();
  std::string host_html_;
  bool loading_host_ = false;  // LoadHostPage asked, the load not yet committed
  bool cleared_ = false;
  bool centred_ = false;
  bool running_ = false;
};

}  // namespace platform::shell::gtk
