#include "platform/shell/win32/page_bridge.h"

#include <string_view>

#include "platform/win32/wide_text.h"

namespace platform::shell::win32 {
namespace {

using platform::win32::Utf8;

constexpr DISPID kPostId = 1;

}  // namespace

HRESULT PageBridge::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr) return E_POINTER;
  HRESULT result = S_OK;
  for (UINT i = 0; i < count; ++i) {
    const bool post = names[i] != nullptr && std::wstring_view(names[i]) == L"Post";
    ids[i] = post && i == 0 ? kPostId : DISPID_UNKNOWN;
    if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT PageBridge::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT* bad_argument) {
  if (id != kPostId) return DISP_E_MEMBERNOTFOUND;
  if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || params->cArgs != 1 || params->cNamedArgs != 0) {
    return DISP_E_BADPARAMCOUNT;
  }
  const VARIANT& text = params->rgvarg[0];
  if (text.vt != VT_BSTR) {
    if (bad_argument != nullptr) *bad_argument = 0;
    return DISP_E_TYPEMISMATCH;
  }
  if (result != nullptr) VariantInit(result);
  const std::wstring_view wide(text.bstrVal, text.bstrVal ? SysStringLen(text.bstrVal) : 0);
  if (on_post_) on_post_(Utf8(wide));
  return S_OK;
}

}  // namespace platform::shell::win32
