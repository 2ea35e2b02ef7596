#include "platform/shell/win32/win32_backend.h"

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <utility>

#include <fmt/core.h>

#include "platform/log/named_logger.h"
#include "platform/shell/win32/browser_emulation.h"
#include "platform/shell/win32/browser_keys.h"
#include "platform/shell/win32/window_placement.h"
#include "platform/win32/system_message.h"
#include "platform/win32/wide_text.h"

namespace platform::shell {

std::shared_ptr<Backend> NewPlatformBackend() { return std::make_shared<win32::Win32Backend>(); }

namespace win32 {
namespace {

using platform::win32::SystemMessage;
using platform::win32::Utf8;
using platform::win32::Wide;

constexpr const wchar_t* kWindowClass = L"TarnwickShellWindow";
constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr UINT kInterruptMessage = WM_APP + 2;
// How long the control may take to make its first, empty document.
constexpr std::chrono::seconds kDocumentTimeout{10};

const log::NamedLogger& AppLog() {
  static const log::NamedLogger logger("App");
  return logger;
}

std::string HresultText(HRESULT result) {
  return fmt::format("{} (0x{:08x})", SystemMessage(static_cast<DWORD>(result)),
                     static_cast<unsigned long>(result));
}

// The window a console interrupt closes; console handlers are process-wide.
std::atomic<HWND>& InterruptTarget() {
  static std::atomic<HWND> target{nullptr};
  return target;
}

BOOL WINAPI OnConsoleInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // Runs on a thread of the system's: the message loop ends on its own thread.
  if (const HWND window = InterruptTarget().load()) PostMessageW(window, kInterruptMessage, 0, 0);
  return TRUE;
}

Error RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Error(
        fmt::format("cannot register the window class: {}", SystemMessage(GetLastError())));
  }
  return {};
}

}  // namespace

Win32Backend::~Win32Backend() {
  // The last reference can go on another thread (a call task's answer); the window and
  // the control belong to theirs, and the process is ending then anyway.
  if (owner_thread_ != 0 && GetCurrentThreadId() != owner_thread_) return;
  if (window_ != nullptr) DestroyWindow(window_);
  ReleaseBrowser();
  if (background_ != nullptr) DeleteObject(background_);
  if (ole_initialised_) OleUninitialize();
}

Error Win32Backend::CreateWindow(const ShellConfig& config, Rgba background,
                                 PageHandlers handlers) {
  // The control reads its document mode when it starts; without the value no window.
  if (const Error error = WriteBrowserEmulation(ExecutableFileName())) {
    return error;
  }
  owner_thread_ = GetCurrentThreadId();
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) return Error("cannot initialise OLE: " + HresultText(ole));
  ole_initialised_ = true;

  handlers_ = std::move(handlers);
  bridge_.SetHandler([this](std::string text) {
    // Handled as a task of its own, not inside the page's call into the bridge.
    Post([this, text = std::move(text)] {
      if (handlers_.on_message) handlers_.on_message(text);
    });
  });

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (const Error error = RegisterWindowClass(instance, WindowProcedure)) return error;
  background_ = CreateSolidBrush(RGB(background.r, background.g, background.b));

  const DWORD style = WindowStyle(config.resizable);
  const auto placement =
      CentredPlacement(static_cast<int>(config.width), static_cast<int>(config.height), style,
                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const std::wstring title = Wide(config.title);
  const HWND window =
      CreateWindowExW(0, kWindowClass, title.c_str(), style, placement.x, placement.y,
                      placement.width, placement.height, nullptr, nullptr, instance, this);
  if (window == nullptr) {
    return Error(fmt::format("cannot create the window: {}", SystemMessage(GetLastError())));
  }
  {
    MutexLock lock(&tasks_mutex_);
    task_target_ = window;
    for (std::size_t i = 0; i < tasks_.size(); ++i) PostMessageW(window, kRunTasksMessage, 0, 0);
  }

  swallow_browser_keys_ = config.disable_inspector;
  if (const Error error = EmbedBrowser(!config.disable_inspector)) return error;
  // The start-up show state: normally the normal one.
  ShowWindow(window_, SW_SHOWDEFAULT);
  UpdateWindow(window_);
  SetFocus(window_);
  return AwaitDocument();
}

Error Win32Backend::EmbedBrowser(bool context_menu) {
  site_ = std::make_unique<BrowserSite>(window_, &bridge_, context_menu);
  HRESULT result = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    browser_object_.OutVoid());
  if (FAILED(result)) return Error("cannot create the browser control: " + HresultText(result));
  IOleClientSite* const client = site_.get();
  result = browser_object_->SetClientSite(client);
  if (FAILED(result)) return Error("cannot embed the browser control: " + HresultText(result));
  OleSetContainedObject(browser_object_.get(), TRUE);
  RECT area;
  GetClientRect(window_, &area);
  result = browser_object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, client, 0, window_, &area);
  if (FAILED(result)) {
    return Error("cannot activate the browser control: " + HresultText(result));
  }
  browser_ = browser_object_.As<IWebBrowser2>(IID_IWebBrowser2);
  if (!browser_) return Error("the browser control has no IWebBrowser2");
  // Script errors go to the log through the runtime, never to a dialog.
  browser_->put_Silent(VARIANT_TRUE);
  // A file or link dropped onto the view would replace the page.
  browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
  ConnectEvents();
  FitBrowser();
  return {};
}

void Win32Backend::ConnectEvents() {
  events_ = std::make_unique<BrowserEvents>(
      [this](const std::string& url) {
        Navigation navigation;
        navigation.uri = url;
        navigation.shell_loads_host = loading_host_;
        return DecideNavigation(navigation);
      },
      [this] { AfterDownload(); });
  const auto points = browser_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
  HRESULT result = points
                       ? points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_point_.Out())
                       : E_NOINTERFACE;
  if (SUCCEEDED(result)) result = events_point_->Advise(events_.get(), &events_cookie_);
  // Without the events the page still runs; only foreign navigation goes unrefused.
  if (FAILED(result)) {
    events_point_.Reset();
    AppLog().Error("cannot hear the browser control's navigation: " + HresultText(result));
  }
}

void Win32Backend::AfterDownload() {
  // A refresh (F5 in a development build, or a script's location.reload) leaves the
  // empty document the host document was written into, without the runtime.
  if (refresh_recovery_.Downloaded(loading_host_, DocumentHasRuntime())) {
    Post([this] { LoadHostPage(host_html_); });
  }
}

bool Win32Backend::DocumentHasRuntime() const {
  const ComRef<IHTMLDocument2> document = Document();
  ComRef<IHTMLWindow2> window;
  if (document) document->get_parentWindow(window.Out());
  if (!window) return false;
  LPOLESTR name = const_cast<LPOLESTR>(L"shell");
  DISPID id = DISPID_UNKNOWN;
  return SUCCEEDED(window->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id));
}

Error Win32Backend::AwaitDocument() {
  // An empty document to write the host document into, once the control has one.
  Variant empty;
  const Bstr blank(Wide(kHostDocumentUri));
  loading_host_ = true;
  const HRESULT result =
      browser_->Navigate(blank.get(), empty.get(), empty.get(), empty.get(), empty.get());
  if (FAILED(result)) {
    loading_host_ = false;
    return Error("the browser control cannot navigate: " + HresultText(result));
  }
  // Ends the shell's own navigation however the wait below ends.
  struct Loaded {
    bool& loading;
    ~Loaded() { loading = false; }
  } loaded{loading_host_};
  const auto deadline = std::chrono::steady_clock::now() + kDocumentTimeout;
  for (;;) {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    browser_->get_ReadyState(&state);
    if (state == READYSTATE_COMPLETE && Document()) return {};
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return Error("the window closed before the browser control had a document");
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (window_ == nullptr)
      return Error("the window closed before the browser control had a document");
  }
  return Error("the browser control has no document: no browser engine answered");
}

ComRef<IHTMLDocument2> Win32Backend::Document() const {
  ComRef<IHTMLDocument2> document;
  if (!browser_) return document;
  ComRef<IDispatch> dispatch;
  if (FAILED(browser_->get_Document(dispatch.Out())) || !dispatch) return document;
  return dispatch.As<IHTMLDocument2>(IID_IHTMLDocument2);
}

void Win32Backend::SetBackground(Rgba background) {
  const HBRUSH brush = CreateSolidBrush(RGB(background.r, background.g, background.b));
  if (brush == nullptr) return;
  if (background_ != nullptr) DeleteObject(background_);
  background_ = brush;
  if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

void Win32Backend::LoadHostPage(std::string html) {
  host_html_ = html;
  const ComRef<IHTMLDocument2> document = Document();
  if (!document) {
    AppLog().Error("cannot show the host document: the browser control has no document");
    return;
  }
  const Bstr text(Wide(html));
  SAFEARRAY* const lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (lines == nullptr) return;
  VARIANT* line = nullptr;
  SafeArrayAccessData(lines, reinterpret_cast<void**>(&line));
  line->vt = VT_BSTR;
  line->bstrVal = SysAllocString(text.get());
  SafeArrayUnaccessData(lines);
  const HRESULT written = document->write(lines);
  SafeArrayDestroy(lines);  // frees the copy of the text as well
  document->close();
  if (FAILED(written)) {
    AppLog().Error("cannot write the host document: " + HresultText(written));
    return;
  }
  // Written at once: the document is complete now.
  if (handlers_.on_document_gone) handlers_.on_document_gone();
  // The core has put the runtime in by now, or failed to.
  if (handlers_.on_host_loaded) handlers_.on_host_loaded();
  refresh_recovery_.Written(DocumentHasRuntime());
}

void Win32Backend::ClearPage() {
  // The control runs in this process, so its page does not end on its own; closing the
  // control still leaves only the background.
  if (window_ == nullptr) return;
  ReleaseBrowser();
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32Backend::Evaluate(std::string script, std::function<void()> done) {
  const ComRef<IHTMLDocument2> document = Document();
  ComRef<IHTMLWindow2> window;
  if (document) document->get_parentWindow(window.Out());
  if (window) {
    // eval of the document's window runs the script in the page's global scope.
    LPOLESTR name = const_cast<LPOLESTR>(L"eval");
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = window->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(result)) {
      const Bstr code(Wide(script));
      VARIANTARG argument;
      VariantInit(&argument);
      argument.vt = VT_BSTR;
      argument.bstrVal = code.get();
      DISPPARAMS params{&argument, nullptr, 1, 0};
      Variant value;
      EXCEPINFO exception{};
      result = window->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                              value.get(), &exception, nullptr);
      if (result == DISP_E_EXCEPTION) {
        const std::wstring_view what(exception.bstrDescription ? exception.bstrDescription : L"");
        AppLog().Error("script evaluation failed: " + Utf8(what));
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
      } else if (FAILED(result)) {
        AppLog().Error("script evaluation failed: " + HresultText(result));
      }
    } else {
      AppLog().Error("script evaluation failed: the document's window has no eval");
    }
  }
  if (done) done();
}

void Win32Backend::Post(std::function<void()> task) {
  MutexLock lock(&tasks_mutex_);
  if (loop_ended_) return;
  tasks_.push_back(std::move(task));
  // One wake-up per task keeps the order: each message runs the oldest task.
  if (task_target_ != nullptr) PostMessageW(task_target_, kRunTasksMessage, 0, 0);
}

void Win32Backend::RunTasks() {
  std::function<void()> task;
  {
    MutexLock lock(&tasks_mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

void Win32Backend::Run() {
  if (window_ == nullptr) return;
  // Replaces the early handler: an interrupt now ends the message loop like a close.
  InterruptTarget().store(window_);
  SetConsoleCtrlHandler(OnConsoleInterrupt, TRUE);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateForBrowser(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  InterruptTarget().store(nullptr);
  MutexLock lock(&tasks_mutex_);
  loop_ended_ = true;
  task_target_ = nullptr;
  tasks_.clear();
}

bool Win32Backend::TranslateForBrowser(MSG& message) const {
  if (swallow_browser_keys_ && IsBrowserZoomWheel(message.message, message.wParam)) return true;
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !site_) return false;
  // Swallowed whole: neither the control's accelerators nor its window see them.
  if (swallow_browser_keys_ &&
      IsBrowserCommandKey({message.message, message.wParam, (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                           (GetKeyState(VK_MENU) & 0x8000) != 0})) {
    return true;
  }
  IOleInPlaceActiveObject* const active = site_->active_object();
  return active != nullptr && active->TranslateAccelerator(&message) == S_OK;
}

void Win32Backend::CloseWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void Win32Backend::OpenUrl(const std::string& url) {
  const std::wstring target = Wide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) AppLog().Error(fmt::format("cannot open \"{}\" (code {})", url, result));
}

void Win32Backend::OpenFile(const std::string& absolute_path) { OpenUrl(absolute_path); }

void Win32Backend::FitBrowser() {
  if (!browser_object_ || window_ == nullptr) return;
  const auto in_place = browser_object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
  if (!in_place) return;
  RECT area;
  GetClientRect(window_, &area);
  in_place->SetObjectRects(&area, &area);
}

void Win32Backend::ReleaseBrowser() {
  if (events_point_) {
    events_point_->Unadvise(events_cookie_);
    events_point_.Reset();
  }
  browser_.Reset();
  if (browser_object_) {
    browser_object_->Close(OLECLOSE_NOSAVE);
    browser_object_->SetClientSite(nullptr);
    browser_object_.Reset();
  }
  if (site_) site_->Detach();
}

LRESULT CALLBACK Win32Backend::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* const self =
        static_cast<Win32Backend*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* const self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->Handle(message, wparam, lparam);
}

LRESULT Win32Backend::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND window = window_;
  switch (message) {
    case kRunTasksMessage:
      RunTasks();
      return 0;
    case kInterruptMessage:
      PostQuitMessage(0);
      return 0;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, background_);
      return 1;
    }
    case WM_SIZE:
      FitBrowser();
      return 0;
    case WM_DESTROY:
      ReleaseBrowser();
      {
        MutexLock lock(&tasks_mutex_);
        task_target_ = nullptr;
      }
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace win32
}  // namespace platform::shell
