#include "platform/log/named_logger.h"

#include <fmt/core.h>

namespace platform::log {

NamedLogger::NamedLogger(std::string name, const Logger& logger)
    : name_(std::move(name)), logger_(&logger) {}

void NamedLogger::Write(Level level, std::string_view message, Fields fields) const {
  if (!logger_->Enabled(level) && level > Level::Fatal) return;
  logger_->Write(level, fmt::format("[{}] {}", name_, message), std::move(fields));
}

}  // namespace platform::log
