#include "platform/shell/win32/browser_events.h"

#include <exdisp.h>
#include <exdispid.h>

#include <string_view>

#include "platform/win32/wide_text.h"

namespace platform::shell::win32 {
namespace {

using platform::win32::Utf8;

// Arguments come last first: index 0 is the event's last parameter.
VARIANTARG* Argument(DISPPARAMS* params, UINT count, UINT from_last) {
  if (params == nullptr || params->cArgs != count || params->rgvarg == nullptr) return nullptr;
  return &params->rgvarg[from_last];
}

void Cancel(VARIANTARG* cancel) {
  if (cancel != nullptr && cancel->vt == (VT_BYREF | VT_BOOL) && cancel->pboolVal != nullptr) {
    *cancel->pboolVal = VARIANT_TRUE;
  }
}

std::string Url(const VARIANTARG* url) {
  if (url == nullptr) return {};
  const VARIANT* value = url->vt == (VT_BYREF | VT_VARIANT) ? url->pvarVal : url;
  if (value == nullptr || value->vt != VT_BSTR || value->bstrVal == nullptr) return {};
  return Utf8(std::wstring_view(value->bstrVal, SysStringLen(value->bstrVal)));
}

}  // namespace

HRESULT BrowserEvents::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG BrowserEvents::AddRef() { return ++references_; }

ULONG BrowserEvents::Release() { return references_ > 1 ? --references_ : 1; }

HRESULT BrowserEvents::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT BrowserEvents::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT BrowserEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT BrowserEvents::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                              EXCEPINFO*, UINT*) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {
      // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
      const std::string url = Url(Argument(params, 7, 5));
      if (!decide_ || decide_(url) != shell::NavigationDecision::kAllow) {
        Cancel(Argument(params, 7, 0));
      }
      return S_OK;
    }
    case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
      Cancel(Argument(params, 2, 0));
      return S_OK;
    case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
      Cancel(Argument(params, 5, 3));
      return S_OK;
    case DISPID_DOWNLOADCOMPLETE:
      if (downloaded_) downloaded_();
      return S_OK;
    default:
      return S_OK;  // every other event is of no interest
  }
}

}  // namespace platform::shell::win32
