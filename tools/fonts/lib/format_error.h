#pragma once

#include <stdexcept>
#include <string>

namespace tarnwick::fonts {

// Input that does not follow the font or compression format it claims to be.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace tarnwick::fonts
