#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bit_writer.h"
#include "font_files.h"
#include "format_error.h"
#include "lzcomp.h"
#include "lzcomp_model.h"

namespace tarnwick::fonts {
namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

struct Case {
  const char* name;
  Bytes data;
};

std::vector<Case> cases() {
  Bytes runs;
  for (int i = 0; i < 3000; ++i)
    runs.push_back(i % 700 < 350 ? 0 : static_cast<std::uint8_t>(i / 50));
  Bytes words;  // 16-bit values like those of metric tables, which the preload holds
  for (int i = 0; i < 2000; ++i) {
    words.push_back(static_cast<std::uint8_t>((i * 7) % 31));
    words.push_back(static_cast<std::uint8_t>((i * 13) % 95));
  }
  return {
      {"empty", {}},
      {"one byte", {0x42}},
      {"two bytes", {0x00, 0x00}},
      {"one-byte repeats", text("abababcdcdcdefefeeeeee")},
      {"text", text("the quick brown fox jumps over the lazy dog; the quick brown cat naps")},
      {"runs", runs},
      {"words", words},
      {"random", random_bytes(5000, 1)},
      {"random then a far copy",
       [] {
         Bytes b = random_bytes(40000, 2);
         b.insert(b.end(), b.begin() + 100, b.begin() + 400);
         return b;
       }()},
      {"font", testing::read_asset("Roboto-Regular.ttf")},
  };
}

TEST(Lzcomp, RoundTripsThroughOurDecoderInBothSearchModes) {
  for (const auto& c : cases()) {
    for (const auto search : {LzcompSearch::kGreedy, LzcompSearch::kOptimal}) {
      const Bytes stream = lzcomp_compress(c.data, search);
      EXPECT_EQ(lzcomp_decompress(stream), c.data) << c.name;
    }
  }
}

TEST(Lzcomp, CostBasedSearchBeatsGreedyOnTheFont) {
  const Bytes font = testing::read_asset("Roboto-Regular.ttf");
  ASSERT_FALSE(font.empty());
  const auto greedy = lzcomp_compress(font, LzcompSearch::kGreedy).size();
  const auto optimal = lzcomp_compress(font, LzcompSearch::kOptimal).size();
  EXPECT_LT(optimal, greedy);
  EXPECT_LT(greedy, font.size() * 2 / 3);
}

TEST(Lzcomp, IsDeterministic) {
  const Bytes font = testing::read_asset("Roboto-Regular.ttf");
  EXPECT_EQ(lzcomp_compress(font), lzcomp_compress(font));
}

TEST(Lzcomp, PreloadedHistoryServesDataThatStartsTheStream) {
  // Small 16-bit values and quadrupled bytes are in the preload; a block long enough to reach
  // back that far copies them instead of spelling them out.
  const Bytes rest = random_bytes(6000, 3);
  Bytes preloaded = {0, 1, 0, 2, 0, 3, 0, 4, 0,    5,    0,    6,
                     0, 7, 0, 8, 9, 9, 9, 9, 0x7F, 0x7F, 0x7F, 0x7F};
  Bytes other = random_bytes(preloaded.size(), 4);
  preloaded.insert(preloaded.end(), rest.begin(), rest.end());
  other.insert(other.end(), rest.begin(), rest.end());
  const Bytes stream = lzcomp_compress(preloaded);
  EXPECT_LT(stream.size() + 10, lzcomp_compress(other).size());
  EXPECT_EQ(lzcomp_decompress(stream), preloaded);
}

TEST(Lzcomp, RejectsBrokenStreams) {
  const Bytes good = lzcomp_compress(text("some data, some data, some more data"));
  Bytes truncated(good.begin(), good.end() - 3);

  BitWriter run_length;
  run_length.bit(true);
  run_length.bits(10, 24);

  BitWriter too_long;  // says a megabyte, holds nothing
  too_long.bit(false);
  too_long.bits(1 << 20, 24);

  BitWriter before_history;  // a copy from further back than the preload reaches
  before_history.bit(false);
  before_history.bits(100000, 24);
  {
    lzcomp::Models models(100000);
    const int digits = models.ranges;
    models.symbols.encode(256 + (digits - 1) * 8, before_history);
    for (int i = 0; i < digits; ++i) models.distances.encode(7, before_history);
  }

  const std::vector<std::pair<const char*, Bytes>> broken = {
      {"copy before the history", before_history.finish()},
      {"empty", {}},
      {"truncated", truncated},
      {"run-length stage", run_length.finish()},
      {"length without data", too_long.finish()},
  };
  for (const auto& [name, stream] : broken) {
    EXPECT_THROW(lzcomp_decompress(stream), FormatError) << name;
  }
}

}  // namespace
}  // namespace tarnwick::fonts
