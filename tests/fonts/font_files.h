#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>

#include "byte_io.h"

namespace tarnwick::fonts::testing {

// The committed font files, read once per test that needs them.
inline Bytes read_asset(const char* name) {
  const auto path = std::filesystem::path(TARNWICK_FONT_ASSETS) / name;
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tarnwick::fonts::testing
