#pragma once

#include <string>
#include <string_view>

#include "platform/log/logger.h"

namespace platform::log {

// A handle on a logger whose every message begins with "[name] ".
class NamedLogger {
 public:
  explicit NamedLogger(std::string name, const Logger& logger = Logger::Process());

  const std::string& name() const { return name_; }

  void Write(Level level, std::string_view message, Fields fields = {}) const;
  void Panic(std::string_view message) const { Write(Level::Panic, message); }
  void Fatal(std::string_view message) const { Write(Level::Fatal, message); }
  void Error(std::string_view message) const { Write(Level::Error, message); }
  void Warning(std::string_view message) const { Write(Level::Warning, message); }
  void Info(std::string_view message) const { Write(Level::Info, message); }
  void Debug(std::string_view message) const { Write(Level::Debug, message); }
  void Trace(std::string_view message) const { Write(Level::Trace, message); }

 private:
  std::string name_;
  const Logger* logger_;
};

}  // namespace platform::log
