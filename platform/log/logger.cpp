#include "platform/log/logger.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform::log {

Logger::Logger(Sink sink) : sink_(std::move(sink)) {}

Logger& Logger::Process() {
  // Deliberately leaked: detached tasks may log during exit.
  static Logger* const logger = std::make_unique<Logger>(StandardOutput()).release();
  return *logger;
}

Logger::Sink Logger::StandardOutput() {
  return [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };
}

void Logger::SetLevel(Level level) { level_.store(level); }

Level Logger::level() const { return level_.load(); }

bool Logger::Enabled(Level level) const { return level <= level_.load(); }

void Logger::SetSink(Sink sink) {
  MutexLock lock(&mutex_);
  sink_ = std::move(sink);
}

void Logger::Write(Level level, std::string_view message, Fields fields) const {
  if (Enabled(level)) {
    const std::string line =
        FormatLine(FormatTime(std::chrono::system_clock::now()), level, message, std::move(fields));
    MutexLock lock(&mutex_);
    if (sink_) sink_(line);
  }
  if (level == Level::Fatal) std::exit(1);
  if (level == Level::Panic) std::abort();
}

}  // namespace platform::log
