#include "platform/shell/colour.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::shell {
namespace {

struct ColourCase {
  std::string text;
  std::optional<Rgba> colour;  // none: the text must fail
};

// Every text that does not parse fails with the same message.
void ExpectColours(const std::vector<ColourCase>& cases) {
  for (const ColourCase& c : cases) {
    const std::string shown = c.text.substr(0, 40);
    const Result<Rgba> parsed = ParseColour(c.text);
    if (c.colour) {
      ASSERT_TRUE(parsed.ok()) << shown;
      EXPECT_EQ(parsed.value(), *c.colour) << shown;
    } else {
      ASSERT_FALSE(parsed.ok()) << shown;
      EXPECT_EQ(parsed.error().message(), "Parsing of color failed, Bad Color") << shown;
    }
  }
}

TEST(ParseColour, Cases) {
  ExpectColours({
      {"#131313", Rgba{19, 19, 19, 255}},
      {"#FFF", Rgba{255, 255, 255, 255}},
      {"#fff", Rgba{255, 255, 255, 255}},
      {"#AbCdEf", Rgba{0xab, 0xcd, 0xef, 255}},
      {"#1a2", Rgba{0x11, 0xaa, 0x22, 255}},
      {"rgb(1, 2, 3)", Rgba{1, 2, 3, 255}},
      {"RGB(255,0,128)", Rgba{255, 0, 128, 255}},
      {"rgb(100%, 0%, 50%)", Rgba{255, 0, 128, 255}},
      {"rgba(1, 2, 3, 0.5)", Rgba{1, 2, 3, 128}},
      {"rgba(1,2,3,1)", Rgba{1, 2, 3, 255}},
      {"", std::nullopt},
      {"#FF", std::nullopt},  // three characters or fewer
      {"#1234", std::nullopt},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"131313", std::nullopt},
      {"#13131g", std::nullopt},
      {"#13 313", std::nullopt},
      {"red", std::nullopt},
      {"rgb(256, 0, 0)", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3, 0.5)", std::nullopt},
      {"rgba(1, 2, 3)", std::nullopt},
      {"rgba(1, 2, 3, 1.5)", std::nullopt},
      {"rgb(-1, 2, 3)", std::nullopt},
      {"rgb(101%, 0%, 0%)", std::nullopt},
      {"rgb(1, 2, 3) ", std::nullopt},
  });
}

// Texts long enough to have overflowed the stack of a recursive matcher.
TEST(ColourLimits, LongFunctionalFormsParseOrFailWithoutCrashing) {
  constexpr std::size_t kLong = 1 << 20;
  const std::string blanks(kLong, ' ');
  const std::string zeros(kLong, '0');
  ExpectColours({
      {"rgb(" + blanks + "1," + blanks + "2" + blanks + "," + blanks + "3" + blanks + ")",
       Rgba{1, 2, 3, 255}},
      {"rgb(50." + zeros + "%, 0, 0)", Rgba{128, 0, 0, 255}},
      {"rgba(1, 2, 3, 0.5" + zeros + ")", Rgba{1, 2, 3, 128}},
      {"rgb(" + std::string(kLong, '1') + ", 2, 3)", std::nullopt},
      {"rgb(1, 2, 3" + std::string(kLong, ',') + ")", std::nullopt},
      {"rgb(" + std::string(kLong, '(') + ")", std::nullopt},
      {"#" + std::string(kLong, 'f'), std::nullopt},
  });
}

TEST(ColourLimits, FunctionalFormsKeepTheirShape) {
  // Cases the hand-written reader must treat as the form's grammar does.
  ExpectColours({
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
  });
}

}  // namespace
}  // namespace platform::shell
