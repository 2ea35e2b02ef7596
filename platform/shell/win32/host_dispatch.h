#pragma once

#include <windows.h>

#include <oaidl.h>

namespace platform::shell::win32 {

// An IDispatch that the shell hands to the browser control: its lifetime is its owner's,
// which outlives every connection, so the reference count only answers COM, and it has no
// type information. A subclass names the one further interface it answers to, if any, and
// brings its own names and Invoke.
class HostDispatch : public IDispatch {
 public:
  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch, without type information
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;

 protected:
  explicit HostDispatch(const IID* also_answers = nullptr) : also_answers_(also_answers) {}
  HostDispatch(const HostDispatch&) = delete;
  HostDispatch& operator=(const HostDispatch&) = delete;
  ~HostDispatch() = default;

 private:
  const IID* also_answers_;
  ULONG references_ = 1;
};

}  // namespace platform::shell::win32
