#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "platform/log/named_logger.h"

namespace platform::log {

// Runs body and tells what escaped it, if anything: for a caller that must still act on
// a failure (answer a page call with the error), where a line alone is not enough.
template <typename Body>
std::optional<std::string> WhatEscapes(Body&& body) noexcept {
  try {
    body();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown exception");
  }
}

// A boundary inside or around a task of our own: nothing may leave a thread's function,
// since that would end the whole process. What escapes body becomes one error line,
// "<what>: <reason>", and the caller goes on: with its next cycle, its next event, or by
// ending the task.
template <typename Body>
void AtTaskBoundary(const NamedLogger& log, std::string_view what, Body&& body) noexcept {
  if (const std::optional<std::string> reason = WhatEscapes(std::forward<Body>(body))) {
    log.Error(fmt::format("{}: {}", what, *reason));
  }
}

}  // namespace platform::log
