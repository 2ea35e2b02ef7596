#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace platform::shell {

// A named event for the page with its argument list (a JSON array).
struct Event {
  std::string name;
  nlohmann::json args;
};

}  // namespace platform::shell
