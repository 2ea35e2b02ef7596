#include "platform/shell/page_scripts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace platform::shell {
namespace {

TEST(JsStringLiteral, RoundTripsEveryAwkwardCharacter) {
  std::string text = "quote \" backslash \\ slash / line\u2028para\u2029 k\xed\x95\x9c end";
  for (int c = 0; c < 0x20; ++c) text += static_cast<char>(c);
  const std::string literal = JsStringLiteral(text);
  // Our escapes are all JSON escapes too, so a JSON parser reads the literal back.
  EXPECT_EQ(nlohmann::json::parse(literal).get<std::string>(), text);
  for (const char* raw : {"\n", "\r", "\u2028", "\u2029"}) {
    EXPECT_EQ(literal.find(raw), std::string::npos) << literal;
  }
  EXPECT_EQ(literal.find('\0'), std::string::npos);
}

TEST(PageScripts, EndInVoidSoNoEvaluationReportsAValue) {
  EXPECT_EQ(BindScript({"sys.Stats.GetCPUUsage"}),
            R"(if(window.shell)shell._bind(["sys.Stats.GetCPUUsage"]);void 0)");
  EXPECT_EQ(DeliverScript("cpu_usage", R"([{"avg":37}])"),
            R"(if(window.shell)shell._deliver("cpu_usage","[{\"avg\":37}]");void 0)");
  EXPECT_EQ(SettleScript(4, std::nullopt, "null"),
            R"(if(window.shell)shell._settle(4,null,"null");void 0)");
  EXPECT_EQ(SettleScript(5, "no method", ""),
            R"(if(window.shell)shell._settle(5,"no method",null);void 0)");
  EXPECT_EQ(AddStyleScript("a{}"), R"(if(window.shell)shell._addStyle("a{}");void 0)");
  EXPECT_EQ(RunPageScript("x()"), R"js(if(window.shell)shell._runScript("x()");void 0)js");
}

}  // namespace
}  // namespace platform::shell
