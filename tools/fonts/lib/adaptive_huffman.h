#pragma once

#include <vector>

#include "bit_reader.h"
#include "bit_writer.h"

namespace tarnwick::fonts {

// The adaptive Huffman model of LZCOMP: a code over `range` symbols that starts balanced and
// is updated after every symbol, identically on both sides of the stream.
class AdaptiveHuffman {
 public:
  explicit AdaptiveHuffman(int range);

  void encode(int symbol, BitWriter& out);
  int decode(BitReader& in);
  // Bits the symbol's code has right now (the model is unchanged).
  int code_length(int symbol) const;
  int range() const { return range_; }

 private:
  struct Node {
    int up = 0;
    int left = 0;
    int right = 0;
    int symbol = -1;  // -1 for inner nodes
    long weight = 0;
  };

  void update(int symbol);
  void swap_positions(int a, int b);
  void attach(int position);

  int range_;
  std::vector<Node> tree_;  // position 1 is the root; weights never grow with the position
  std::vector<int> leaf_;   // symbol -> position
};

}  // namespace tarnwick::fonts
