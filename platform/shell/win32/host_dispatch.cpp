#include "platform/shell/win32/host_dispatch.h"

namespace platform::shell::win32 {

HRESULT HostDispatch::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      (also_answers_ != nullptr && IsEqualIID(iid, *also_answers_))) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG HostDispatch::AddRef() { return ++references_; }

ULONG HostDispatch::Release() { return references_ > 1 ? --references_ : 1; }

HRESULT HostDispatch::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT HostDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

}  // namespace platform::shell::win32
