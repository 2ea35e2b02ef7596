#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>

namespace platform::shell::win32 {

// The object the page reaches as window.external: one method, Post(text), whose text
// goes to on_post. Its lifetime is its owner's, which outlives the browser control, so
// the reference count only answers COM.
class PageBridge final : public IDispatch {
 public:
  using PostHandler = std::function<void(std::string text)>;

  void SetHandler(PostHandler on_post) { on_post_ = std::move(on_post); }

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
  PostHandler on_post_;
  ULONG references_ = 1;
};

}  // namespace platform::shell::win32
