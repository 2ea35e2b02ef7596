#include "adaptive_huffman.h"

#include <algorithm>
#include <stdexcept>

#include "format_error.h"

namespace tarnwick::fonts {
namespace {
constexpr int kRoot = 1;
}

AdaptiveHuffman::AdaptiveHuffman(int range)
    : range_(range),
      tree_(static_cast<std::size_t>(2 * range)),
      leaf_(static_cast<std::size_t>(range)) {
  if (range < 2) throw std::invalid_argument("adaptive Huffman model needs two symbols");
  for (int i = 2; i < 2 * range; ++i) tree_[i].up = i / 2;
  for (int i = 1; i < range; ++i) {
    tree_[i].left = 2 * i;
    tree_[i].right = 2 * i + 1;
  }
  for (int s = 0; s < range; ++s) {
    tree_[range + s].symbol = s;
    tree_[range + s].weight = 1;
    leaf_[s] = range + s;
  }
  for (int i = range - 1; i >= kRoot; --i) {
    tree_[i].weight = tree_[tree_[i].left].weight + tree_[tree_[i].right].weight;
  }
  if (range > 256) {
    // The symbol model starts out expecting short copies and one-byte copies from two back.
    update(256);
    update(257);
    for (int i = 0; i < 12; ++i) update(range - 3);
    for (int i = 0; i < 6; ++i) update(range - 2);
  } else {
    for (int pass = 0; pass < 2; ++pass) {
      for (int s = 0; s < range; ++s) update(s);
    }
  }
}

void AdaptiveHuffman::attach(int position) {
  Node& node = tree_[position];
  if (node.symbol >= 0) {
    leaf_[node.symbol] = position;
  } else {
    tree_[node.left].up = position;
    tree_[node.right].up = position;
  }
}

void AdaptiveHuffman::swap_positions(int a, int b) {
  std::swap(tree_[a].left, tree_[b].left);
  std::swap(tree_[a].right, tree_[b].right);
  std::swap(tree_[a].symbol, tree_[b].symbol);
  attach(a);
  attach(b);
}

void AdaptiveHuffman::update(int symbol) {
  int a = leaf_[symbol];
  while (a != kRoot) {
    const long weight = tree_[a].weight;
    int b = a;
    while (b - 1 > kRoot && tree_[b - 1].weight == weight) --b;
    if (b != a) {
      swap_positions(a, b);
      a = b;
    }
    ++tree_[a].weight;
    a = tree_[a].up;
  }
  ++tree_[kRoot].weight;
}

void AdaptiveHuffman::encode(int symbol, BitWriter& out) {
  if (symbol < 0 || symbol >= range_) throw std::out_of_range("symbol outside the model");
  bool path[64];
  int depth = 0;
  for (int a = leaf_[symbol]; a != kRoot; a = tree_[a].up) {
    if (depth == 64) throw std::logic_error("adaptive Huffman code longer than 64 bits");
    path[depth++] = tree_[tree_[a].up].right == a;
  }
  while (depth > 0) out.bit(path[--depth]);
  update(symbol);
}

int AdaptiveHuffman::decode(BitReader& in) {
  int a = kRoot;
  while (tree_[a].symbol < 0) a = in.bit() ? tree_[a].right : tree_[a].left;
  const int symbol = tree_[a].symbol;
  update(symbol);
  return symbol;
}

int AdaptiveHuffman::code_length(int symbol) const {
  int depth = 0;
  for (int a = leaf_[symbol]; a != kRoot; a = tree_[a].up) ++depth;
  return depth;
}

}  // namespace tarnwick::fonts
