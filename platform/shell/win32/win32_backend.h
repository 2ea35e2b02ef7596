#pragma once

#include <windows.h>
// <windows.h> names CreateWindow as a macro; the backend interface has a method by that name.
#undef CreateWindow

#include <exdisp.h>
#include <mshtml.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/mutex.h"
#include "platform/shell/backend.h"
#include "platform/shell/win32/browser_events.h"
#include "platform/shell/win32/browser_site.h"
#include "platform/shell/win32/com_ref.h"
#include "platform/shell/win32/page_bridge.h"
#include "platform/shell/win32/refresh_recovery.h"

namespace platform::shell::win32 {

// The window on Win32 with the system's WebBrowser control embedded in place. Titles go
// to the window as UTF-16, so they pass the language check unchanged.
class Win32Backend final : public Backend {
 public:
  Win32Backend() = default;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;
  ~Win32Backend() override;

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
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  Error EmbedBrowser(bool context_menu);
  Error AwaitDocument();
  ComRef<IHTMLDocument2> Document() const;
  void RunTasks();
  void FitBrowser();
  void ReleaseBrowser();
  bool TranslateForBrowser(MSG& message) const;
  void ConnectEvents();
  void AfterDownload();
  bool DocumentHasRuntime() const;

  DWORD owner_thread_ = 0;  // the window's thread, once CreateWindow has run
  bool ole_initialised_ = false;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  PageHandlers handlers_;
  PageBridge bridge_;
  std::unique_ptr<BrowserSite> site_;
  ComRef<IOleObject> browser_object_;
  ComRef<IWebBrowser2> browser_;
  std::unique_ptr<BrowserEvents> events_;
  ComRef<IConnectionPoint> events_point_;
  DWORD events_cookie_ = 0;
  std::string host_html_;
  bool loading_host_ = false;  // the shell's own navigation to the empty document
  RefreshRecovery refresh_recovery_;
  bool swallow_browser_keys_ = false;  // release builds: the control's commands are not the page's

  // Tasks for the window's thread, posted from any thread.
  Mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(tasks_mutex_);
  HWND task_target_ GUARDED_BY(tasks_mutex_) = nullptr;  // none once the loop has ended
  bool loop_ended_ GUARDED_BY(tasks_mutex_) = false;
};

}  // namespace platform::shell::win32
