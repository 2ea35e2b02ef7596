#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "platform/log/level.h"
#include "platform/log/text_format.h"
#include "platform/mutex.h"

namespace platform::log {

// A leveled logger writing text lines. The process has one (Process()); every line it
// writes reaches its sink whole, however many tasks log at once. Every method may be
// called from any thread.
class Logger {
 public:
  using Sink = std::function<void(std::string_view line)>;

  explicit Logger(Sink sink);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The process-wide logger: standard output, debug level. Never destroyed, so tasks
  // that outlive the entry may still log while the process exits.
  static Logger& Process();
  static Sink StandardOutput();

  void SetLevel(Level level);
  Level level() const;
  bool Enabled(Level level) const;

  // Replaces where lines go; for tests that read what was written.
  void SetSink(Sink sink) EXCLUDES(mutex_);

  // Writes one line; fatal then exits with code 1, panic aborts.
  void Write(Level level, std::string_view message, Fields fields = {}) const EXCLUDES(mutex_);

 private:
  std::atomic<Level> level_{Level::Debug};
  mutable Mutex mutex_;  // one line at a time reaches the sink
  Sink sink_ GUARDED_BY(mutex_);
};

}  // namespace platform::log
