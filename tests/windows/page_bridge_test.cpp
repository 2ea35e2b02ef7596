#include "platform/shell/win32/page_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/win32/com_ref.h"

namespace platform::shell::win32 {
namespace {

// Calls the bridge the way a script engine does: through IDispatch only.
class PageBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_.SetHandler([this](std::string text) { posted_.push_back(std::move(text)); });
    ASSERT_EQ(bridge_.QueryInterface(IID_IDispatch, dispatch_.OutVoid()), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(L"Post");
    ASSERT_EQ(dispatch_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &post_id_), S_OK);
  }

  HRESULT Call(std::vector<VARIANTARG> arguments, WORD flags = DISPATCH_METHOD) {
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    Variant result;
    UINT bad = 99;
    return dispatch_->Invoke(post_id_, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.get(),
                             nullptr, &bad);
  }

  PageBridge bridge_;
  ComRef<IDispatch> dispatch_;
  DISPID post_id_ = DISPID_UNKNOWN;
  std::vector<std::string> posted_;
};

TEST_F(PageBridgeTest, PostHandsTheTextOverAsUtf8) {
  const Bstr text(L"{\"kind\":\"log\",\"message\":\"gr\u00fc\u00df \u2713\"}");
  VARIANTARG argument;
  argument.vt = VT_BSTR;
  argument.bstrVal = text.get();
  EXPECT_EQ(Call({argument}), S_OK);
  // Script engines ask for a method call that may also be a property get.
  EXPECT_EQ(Call({argument}, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
  ASSERT_EQ(posted_.size(), 2u);
  EXPECT_EQ(posted_[0], "{\"kind\":\"log\",\"message\":\"gr\xc3\xbc\xc3\x9f \xe2\x9c\x93\"}");
}

TEST_F(PageBridgeTest, RejectsOtherNamesArgumentsAndTypes) {
  LPOLESTR name = const_cast<LPOLESTR>(L"Eval");
  DISPID id = 0;
  EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);

  VARIANTARG number;
  number.vt = VT_I4;
  number.lVal = 7;
  const Bstr text(L"x");
  VARIANTARG string;
  string.vt = VT_BSTR;
  string.bstrVal = text.get();
  EXPECT_EQ(Call({}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call({string, string}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call({number}), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Call({string}, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
  EXPECT_TRUE(posted_.empty());
}

}  // namespace
}  // namespace platform::shell::win32
