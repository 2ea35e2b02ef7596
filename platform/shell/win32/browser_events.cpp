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

BrowserEvents::BrowserEvents(Decide decide, std::function<void()> downloaded)
    : HostDispatch(&DIID_DWebBrowserEvents2),
      decide_(std::move(decide)),
      downloaded_(std::move(downloaded)) {}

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
