#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>

#include "platform/shell/navigation_policy.h"
#include "platform/shell/win32/host_dispatch.h"

namespace platform::shell::win32 {

// The browser control's events as the window hears them (DWebBrowserEvents2): every
// navigation is put to `decide` and cancelled unless allowed, new windows are always
// cancelled, and the end of each download goes to `downloaded`, since a refresh shows
// itself by no other event.
class BrowserEvents final : public HostDispatch {
 public:
  using Decide = std::function<shell::NavigationDecision(const std::string& url)>;

  BrowserEvents(Decide decide, std::function<void()> downloaded);

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override;

 private:
  Decide decide_;
  std::function<void()> downloaded_;
};

}  // namespace platform::shell::win32
