#include "platform/shell/page_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace platform::shell {
namespace {

constexpr std::size_t kLong = 1 << 20;

std::optional<std::int64_t> BadId(const std::string& text) {
  const PageMessage message = ParsePageMessage(text);
  const auto* bad = std::get_if<BadMessage>(&message);
  EXPECT_NE(bad, nullptr) << text.substr(0, 80);
  return bad ? bad->id : std::nullopt;
}

TEST(ParsePageMessage, BadTextsGiveAnErrorAndTheCallIdWhereOneCanBeRead) {
  const struct {
    std::string text;
    std::optional<std::int64_t> id;
  } cases[] = {
      {"", std::nullopt},
      {"{bad", std::nullopt},
      {R"({"kind":"call","id":12,"name":)", 12},
      {R"({"kind":"call","id":13,"name":5,"args":[]})", 13},
      {R"({"kind":"call","id":"14","name":"x","args":[]})", std::nullopt},
      {R"({"kind":"call","id":1.5,"name":"x","args":[]})", std::nullopt},
      {R"({"id":15})", 15},
      {"[1,2]", std::nullopt},
      {"null", std::nullopt},
      {R"({"kind":"log","level":"shout","message":"x"})", std::nullopt},
      {R"({"kind":"browser","action":"url"})", std::nullopt},
      {R"({"kind":"emit","name":"e","data":{}})", std::nullopt},
      {std::string("{\"kind\":\"ack\"\0}", 14), std::nullopt},
      {"\xff\xfe{}", std::nullopt},
  };
  for (const auto& c : cases) {
    const PageMessage message = ParsePageMessage(c.text);
    const auto* bad = std::get_if<BadMessage>(&message);
    ASSERT_NE(bad, nullptr) << c.text;
    EXPECT_FALSE(bad->error.empty());
    EXPECT_EQ(bad->id, c.id) << c.text;
  }
}

TEST(ParsePageMessage, KnownKinds) {
  EXPECT_TRUE(std::holds_alternative<LoadedMessage>(ParsePageMessage(R"({"kind":"loaded"})")));
  EXPECT_TRUE(std::holds_alternative<AckMessage>(ParsePageMessage(R"({"kind":"ack"})")));
  const PageMessage log = ParsePageMessage(R"({"kind":"log","level":"fatal","message":"m"})");
  ASSERT_TRUE(std::holds_alternative<LogMessage>(log));
  // A page's fatal line must not end the process.
  EXPECT_EQ(std::get<LogMessage>(log).level, log::Level::Error);
  const PageMessage browser =
      ParsePageMessage(R"({"kind":"browser","action":"url","target":"https://x.org"})");
  ASSERT_TRUE(std::holds_alternative<BrowserMessage>(browser));
  EXPECT_EQ(std::get<BrowserMessage>(browser).target, "https://x.org");
}

// The edges the fuzzers found: texts long enough to have overflowed the stack of a
// recursive matcher, and call ids beyond the signed range.
TEST(PageMessageLimits, LongTextThatIsNotJsonStillGivesItsCallId) {
  const std::string blanks(kLong, ' ');
  EXPECT_EQ(BadId(R"({"kind":"call","id":)" + blanks + "21," + blanks), 21);
  EXPECT_EQ(BadId(R"({"kind":"call","id")" + blanks + ":" + blanks + "-22}"), -22);
  EXPECT_EQ(BadId(std::string(kLong, '"') + R"("id":23 x)"), 23);
  EXPECT_EQ(BadId(R"({"id":)" + std::string(kLong, '7') + "}"), std::nullopt);
  // The first id that can be read wins; an unreadable one before it is passed over.
  EXPECT_EQ(BadId(R"({"id":x,"id":24,"id":25)"), 24);
  EXPECT_EQ(BadId(R"({"id":123456789012345678,)"), 123456789012345678);
  EXPECT_EQ(BadId(R"({"id":1234567890123456789,)"), std::nullopt);  // 19 digits
}

TEST(PageMessageLimits, IdBeyondTheSignedRangeIsNoId) {
  const struct {
    const char* id;
    std::optional<std::int64_t> read;
  } cases[] = {
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"18446744073709551615", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string call =
        std::string(R"({"kind":"call","id":)") + c.id + R"(,"name":"probe.Probe.Count","args":[]})";
    const PageMessage message = ParsePageMessage(call);
    if (c.read) {
      ASSERT_TRUE(std::holds_alternative<CallMessage>(message)) << c.id;
      EXPECT_EQ(std::get<CallMessage>(message).id, *c.read);
    } else {
      // Answered nowhere rather than to a call the page did not make.
      EXPECT_EQ(BadId(call), std::nullopt) << c.id;
      EXPECT_EQ(BadId(std::string(R"({"kind":"nope","id":)") + c.id + "}"), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace platform::shell
