#pragma once

#include <exception>
#include <string_view>

#include <fmt/core.h>

#include "platform/log/named_logger.h"

namespace platform::log {

// The outermost frame of a task of our own: nothing may leave a thread's function, since
// that would end the whole process. What escapes body ends the task with one error line,
// "<task> stopped: <what>", and the process goes on.
template <typename Body>
void AtTaskBoundary(const NamedLogger& log, std::string_view task, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    log.Error(fmt::format("{} stopped: {}", task, e.what()));
  } catch (...) {
    log.Error(fmt::format("{} stopped: unknown exception", task));
  }
}

}  // namespace platform::log
