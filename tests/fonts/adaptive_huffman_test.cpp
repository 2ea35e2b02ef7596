#include <gtest/gtest.h>

#include <random>

#include "adaptive_huffman.h"

namespace tarnwick::fonts {
namespace {

TEST(AdaptiveHuffman, SmallModelStartsBalanced) {
  const AdaptiveHuffman model(8);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(model.code_length(s), 3) << s;
}

TEST(AdaptiveHuffman, SymbolModelStartsFavouringShortCopiesAndRepeats) {
  // 256 literals, 8 copy symbols per distance range (five here), three one-byte repeats.
  const AdaptiveHuffman model(256 + 8 * 5 + 3);
  const int dup2 = 256 + 40;
  EXPECT_LT(model.code_length(dup2), model.code_length('A'));
  EXPECT_LT(model.code_length(dup2 + 1), model.code_length('A'));
  EXPECT_LE(model.code_length(dup2), model.code_length(dup2 + 1));
  EXPECT_LE(model.code_length(256), model.code_length('A'));
}

TEST(AdaptiveHuffman, FrequentSymbolsGetShorterCodes) {
  AdaptiveHuffman model(8);
  BitWriter out;
  for (int i = 0; i < 50; ++i) model.encode(5, out);
  EXPECT_EQ(model.code_length(5), 1);
  EXPECT_GT(model.code_length(2), 2);
}

TEST(AdaptiveHuffman, DecoderFollowsEncoderOverLongSkewedStreams) {
  for (const int range : {2, 8, 299, 307}) {
    std::mt19937 random(static_cast<unsigned>(range));
    std::geometric_distribution<int> skewed(0.05);
    std::vector<int> symbols;
    for (int i = 0; i < 20000; ++i) symbols.push_back(skewed(random) % range);

    AdaptiveHuffman encoder(range);
    BitWriter out;
    std::uint64_t expected_bits = 0;
    for (const int s : symbols) {
      expected_bits += static_cast<std::uint64_t>(encoder.code_length(s));
      encoder.encode(s, out);
    }
    EXPECT_EQ(out.bit_count(), expected_bits) << range;

    const Bytes bytes = out.finish();
    BitReader in(bytes);
    AdaptiveHuffman decoder(range);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      ASSERT_EQ(decoder.decode(in), symbols[i]) << "range " << range << " symbol " << i;
    }
  }
}

}  // namespace
}  // namespace tarnwick::fonts
