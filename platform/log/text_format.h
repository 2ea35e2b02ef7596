#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/level.h"

namespace platform::log {

struct Field {
  std::string key;
  std::string value;
};
using Fields = std::vector<Field>;

// The value as it stands in a line: bare when it holds only letters, digits and
// - . / ^ + _ @, otherwise double-quoted with escapes, so a line never breaks.
std::string FormatValue(std::string_view value);

// Local time in RFC 3339 form, seconds precision: 2026-12-15T12:49:55+01:00 (or Z).
std::string FormatTime(std::chrono::system_clock::time_point when);

// One whole line, newline included: time=… level=… msg=… then the fields sorted by key.
std::string FormatLine(std::string_view time, Level level, std::string_view message, Fields fields);

}  // namespace platform::log
