#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/logger.h"

namespace tarnwick::test {

// Lines the process-wide logger writes while it lives.
class LogCapture {
 public:
  LogCapture() {
    platform::log::Logger::Process().SetSink([this](std::string_view line) {
      const std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() {
    platform::log::Logger::Process().SetSink(platform::log::Logger::StandardOutput());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tarnwick::test
