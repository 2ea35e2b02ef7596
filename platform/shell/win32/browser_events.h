#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>

#include "platform/shell/navigation_policy.h"

namespace platform::shell::win32 {

// The browser control's events as the window hears them (DWebBrowserEvents2): every
// navigation is put to `decide` and cancelled unless allowed, new windows are always
// cancelled, and the end of each download goes to `downloaded`, since a refresh shows
// itself by no other event. Its lifetime is its owner's, which outlives the connection,
// so the reference count only answers COM.
class BrowserEvents final : public IDispatch {
 public:
  using Decide = std::function<shell::NavigationDecision(const std::string& url)>;

  BrowserEvents(Decide decide, std::function<void()> downloaded)
      : decide_(std::move(decide)), downloaded_(std::move(downloaded)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override;

 private:
  Decide decide_;
  std::function<void()> downloaded_;
  ULONG references_ = 1;
};

}  // namespace platform::shell::win32
