// Page messages and colours at the edges the fuzzers found: texts long enough to have
// overflowed the stack of a recursive matcher, and call ids beyond the signed range.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/shell/colour.h"
#include "platform/shell/page_message.h"

namespace platform::shell {
namespace {

constexpr std::size_t kLong = 1 << 20;

std::optional<std::int64_t> BadId(const std::string& text) {
  const PageMessage message = ParsePageMessage(text);
  const auto* bad = std::get_if<BadMessage>(&message);
  EXPECT_NE(bad, nullptr) << text.substr(0, 80);
  return bad ? bad->id : std::nullopt;
}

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

TEST(ColourLimits, LongFunctionalFormsParseOrFailWithoutCrashing) {
  const std::string blanks(kLong, ' ');
  const std::string zeros(kLong, '0');
  const struct {
    std::string text;
    std::optional<Rgba> colour;
  } cases[] = {
      {"rgb(" + blanks + "1," + blanks + "2" + blanks + "," + blanks + "3" + blanks + ")",
       Rgba{1, 2, 3, 255}},
      {"rgb(50." + zeros + "%, 0, 0)", Rgba{128, 0, 0, 255}},
      {"rgba(1, 2, 3, 0.5" + zeros + ")", Rgba{1, 2, 3, 128}},
      {"rgb(" + std::string(kLong, '1') + ", 2, 3)", std::nullopt},
      {"rgb(1, 2, 3" + std::string(kLong, ',') + ")", std::nullopt},
      {"rgb(" + std::string(kLong, '(') + ")", std::nullopt},
      {"#" + std::string(kLong, 'f'), std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<Rgba> parsed = ParseColour(c.text);
    if (c.colour) {
      ASSERT_TRUE(parsed.ok()) << c.text.substr(0, 40);
      EXPECT_EQ(parsed.value(), *c.colour) << c.text.substr(0, 40);
    } else {
      ASSERT_FALSE(parsed.ok()) << c.text.substr(0, 40);
      EXPECT_EQ(parsed.error().message(), kBadColour);
    }
  }
}

TEST(ColourLimits, FunctionalFormsKeepTheirShape) {
  // Cases the hand-written reader must treat as the form's grammar does.
  const struct {
    const char* text;
    std::optional<Rgba> colour;
  } cases[] = {
      {"rgb(\t1 ,\n2,\v3\f)", Rgba{1, 2, 3, 255}},
      {"rgba(1,2,3,.5)", Rgba{1, 2, 3, 128}},
      {"rgba(1,2,3,0)", Rgba{1, 2, 3, 0}},
      {"rgb(12.5%,0%,100.0%)", Rgba{32, 0, 255, 255}},
      {"rgba(1,2,3,5.)", std::nullopt},
      {"rgba(1,2,3,)", std::nullopt},
      {"rgb(1,,3)", std::nullopt},
      {"rgb( ,2,3)", std::nullopt},
      {"rgb(1 2,3)", std::nullopt},
      {"rgb(1%,2,.5%)", std::nullopt},
      {"rgb(1.%,2,3)", std::nullopt},
      {"rgb(1000%,2,3)", std::nullopt},
      {"rgb(+1,2,3)", std::nullopt},
      {"rgb (1,2,3)", std::nullopt},
      {"rgbx(1,2,3)", std::nullopt},
      {"rgb(1,2,(3))", std::nullopt},
      {"rgb(1,2,3))", std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<Rgba> parsed = ParseColour(c.text);
    ASSERT_EQ(parsed.ok(), c.colour.has_value()) << c.text;
    if (!c.colour) continue;
    EXPECT_EQ(parsed.value(), *c.colour) << c.text;
  }
}

}  // namespace
}  // namespace platform::shell
