#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>

#include "platform/shell/win32/host_dispatch.h"

namespace platform::shell::win32 {

// The object the page reaches as window.external: one method, Post(text), whose text
// goes to on_post.
class PageBridge final : public HostDispatch {
 public:
  using PostHandler = std::function<void(std::string text)>;

  void SetHandler(PostHandler on_post) { on_post_ = std::move(on_post); }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override;

 private:
  PostHandler on_post_;
};

}  // namespace platform::shell::win32
