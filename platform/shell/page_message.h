#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/log/level.h"

namespace platform::shell {

// The messages the page-side runtime posts, one JSON text each.
struct LoadedMessage {};
struct AckMessage {};
struct CallMessage {
  std::int64_t id = 0;
  std::string name;     // binding name
  nlohmann::json args;  // always an array
};
struct EmitMessage {
  std::string name;
  nlohmann::json data;
};
struct LogMessage {
  log::Level level = log::Level::Info;
  std::string message;
};
struct BrowserMessage {
  std::string action;  // "url" or "file"
  std::string target;
};
// A message the shell cannot act on; id is set when a call's id could still be read, so
// that the call can be answered with the error.
struct BadMessage {
  std::string error;
  std::optional<std::int64_t> id;
};

using PageMessage = std::variant<LoadedMessage, AckMessage, CallMessage, EmitMessage, LogMessage,
                                 BrowserMessage, BadMessage>;

// Never throws: whatever the page sends gives one of the messages above.
PageMessage ParsePageMessage(std::string_view text);

}  // namespace platform::shell
