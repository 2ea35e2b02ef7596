#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarnwick::test {

// One "TAG text" line on standard output, flushed at once: how probe executables tell
// the test driving them what they saw.
inline void PrintLine(std::string_view tag, std::string_view text) {
  std::string line;
  line.reserve(tag.size() + text.size() + 2);
  line.append(tag).append(" ").append(text).append("\n");
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tarnwick::test
