#include "platform/log/text_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace platform::log {
namespace {

TEST(FormatValue, BareOrQuoted) {
  const struct {
    const char* value;
    const char* written;
  } cases[] = {
      {"Tarnwick", "Tarnwick"},
      {"a-b.c/d^e+f_g@h09", "a-b.c/d^e+f_g@h09"},
      {"", ""},
      {"two words", "\"two words\""},
      {"a:b", "\"a:b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"line\nbreak", "\"line\\nbreak\""},
      {"tab\there\rcr", "\"tab\\there\\rcr\""},
      {"bell\x07", "\"bell\\x07\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value), c.written) << c.value;
}

TEST(FormatLine, KeysInOrderThenFieldsSortedByKey) {
  EXPECT_EQ(FormatLine("2026-12-15T12:49:55Z", Level::Error, "[Stats] Unable to get cpu stats",
                       {{"zeta", "1"}, {"alpha", "two words"}}),
            "time=\"2026-12-15T12:49:55Z\" level=error msg=\"[Stats] Unable to get cpu stats\" "
            "alpha=\"two words\" zeta=1\n");
  EXPECT_EQ(FormatLine("t", Level::Warning, "ok", {}), "time=t level=warning msg=ok\n");
}

TEST(FormatLine, MessageNeverBreaksTheLine) {
  const std::string line = FormatLine("t", Level::Info, "a\nb\r\nc", {{"k", "x\ny"}});
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(FormatTime, LocalRfc3339) {
  const std::string time = FormatTime(std::chrono::system_clock::now());
  EXPECT_TRUE(std::regex_match(
      time, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2}))")))
      << time;
}

}  // namespace
}  // namespace platform::log
