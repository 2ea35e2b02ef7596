#pragma once

#include <cstdint>
#include <span>

#include "byte_io.h"

namespace tarnwick::fonts {

// LZCOMP, the LZ77 coder of MicroType Express: literals and copies from a history window that
// starts with a fixed preloaded dictionary, all coded with three adaptive Huffman models.

// How hard the encoder looks for a cheap parse.
enum class LzcompSearch {
  kGreedy,   // longest match at every position
  kOptimal,  // cheapest parse under the model's current code lengths
};

Bytes lzcomp_compress(std::span<const std::uint8_t> data,
                      LzcompSearch search = LzcompSearch::kOptimal);

// Throws FormatError on a stream that is not LZCOMP or that does not decode completely.
Bytes lzcomp_decompress(std::span<const std::uint8_t> stream);

}  // namespace tarnwick::fonts
