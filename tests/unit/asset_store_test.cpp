#include "platform/assets/asset_store.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/assets/stored_text.h"
#include "tools/embed_assets/gzip_member.h"

namespace platform::assets {
namespace {

using tools::GzipMember;
using tools::LowerHex;

std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(StoredText, GeneratorWritesTheFixedHeaderAndTrailer) {
  const std::string text = "body { color: #fff }\n\xe2\x9c\x93";
  const std::string member = GzipMember(text);
  const std::string stored = LowerHex(member);
  EXPECT_EQ(stored.substr(0, 20), "1f8b08000000000000ff");
  EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(stored.size(), 2 * member.size());
  EXPECT_EQ(Le32At(member, member.size() - 4), text.size());
  EXPECT_EQ(Le32At(member, member.size() - 8),
            crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

TEST(StoredText, RoundTripsThroughHexAndGzip) {
  std::string large;
  for (int i = 0; i < 200000; ++i) large += static_cast<char>("abcdefgh\n"[i * 7 % 9]);
  for (const std::string& text : {std::string(), std::string("x"), large}) {
    const auto decoded = DecodeStoredText(LowerHex(GzipMember(text)));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();
    EXPECT_EQ(decoded.value(), text);
  }
}

TEST(StoredText, RejectsDamagedText) {
  const std::string member = GzipMember("some text to be damaged");
  const std::string good = LowerHex(member);
  std::string bad_crc = member;
  bad_crc[bad_crc.size() - 8] ^= 1;
  std::string bad_size = member;
  bad_size[bad_size.size() - 4] ^= 1;
  std::string bad_magic = member;
  bad_magic[0] = 0;
  const struct {
    const char* what;
    std::string stored;
  } cases[] = {
      {"odd length", good.substr(1)},
      {"not hex", "zz" + good.substr(2)},
      {"truncated", good.substr(0, good.size() - 10)},
      {"header only", good.substr(0, 20)},
      {"bad CRC", LowerHex(bad_crc)},
      {"bad ISIZE", LowerHex(bad_size)},
      {"not gzip", LowerHex(bad_magic)},
      {"trailing data", good + "00"},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeStoredText(c.stored).ok()) << c.what;
}

TEST(StoredText, AcceptsUpperCaseDigits) {
  std::string upper = LowerHex(GzipMember("abc"));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto decoded = DecodeStoredText(upper);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value(), "abc");
}

class AssetStoreTest : public ::testing::Test {
 protected:
  AssetStore store_;
  const std::string first_ = LowerHex(GzipMember("first"));
  const std::string second_ = LowerHex(GzipMember("second"));
};

TEST_F(AssetStoreTest, FirstRegistrationWins) {
  ASSERT_FALSE(store_.CreateGroup("."));
  store_.RegisterAsset(".", "./frontend/dist/app.js", first_);
  store_.RegisterAsset(".", "./frontend/dist/app.js", second_);
  EXPECT_EQ(store_.LoadAsset(".", "./frontend/dist/app.js"), "first");
  EXPECT_EQ(store_.Count("."), 1u);
}

TEST_F(AssetStoreTest, PathsAreOpaqueKeys) {
  store_.RegisterAsset(".", "./frontend/dist/app.js", first_);
  for (const char* other : {"frontend/dist/app.js", ".\\frontend\\dist\\app.js",
                            "./frontend/dist/../dist/app.js", "./frontend/dist/app.JS", ""}) {
    EXPECT_EQ(store_.LoadAsset(".", other), "") << other;
  }
  EXPECT_EQ(store_.LoadAsset("other", "./frontend/dist/app.js"), "");
}

TEST_F(AssetStoreTest, MissingGroupIsCreatedAndGroupsAreApart) {
  store_.RegisterAsset("fonts", "./a", first_);
  store_.RegisterAsset(".", "./a", second_);
  EXPECT_EQ(store_.LoadAsset("fonts", "./a"), "first");
  EXPECT_EQ(store_.LoadAsset(".", "./a"), "second");
  EXPECT_TRUE(store_.CreateGroup("fonts"));
}

TEST_F(AssetStoreTest, DamagedStoredTextLoadsAsEmpty) {
  store_.RegisterAsset(".", "./bad", "1f8b0800");
  EXPECT_EQ(store_.LoadAsset(".", "./bad"), "");
}

}  // namespace
}  // namespace platform::assets
