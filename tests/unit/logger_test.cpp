#include "platform/log/logger.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/named_logger.h"

namespace platform::log {
namespace {

// Collects the lines a logger hands to its sink.
struct Capture {
  std::mutex mutex;
  std::vector<std::string> lines;
  Logger::Sink sink() {
    return [this](std::string_view line) {
      const std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
};

TEST(Logger, WritesTheSetLevelAndMoreSevere) {
  Capture capture;
  Logger logger(capture.sink());
  logger.SetLevel(Level::Error);
  logger.Write(Level::Warning, "dropped");
  logger.Write(Level::Info, "dropped");
  logger.Write(Level::Error, "kept");
  logger.SetLevel(Level::Trace);
  logger.Write(Level::Trace, "kept");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_NE(capture.lines[0].find("level=error msg=kept\n"), std::string::npos);
  EXPECT_NE(capture.lines[1].find("level=trace msg=kept\n"), std::string::npos);
}

TEST(Logger, StartsAtDebug) {
  Capture capture;
  const Logger logger(capture.sink());
  EXPECT_EQ(logger.level(), Level::Debug);
  EXPECT_FALSE(logger.Enabled(Level::Trace));
}

TEST(NamedLogger, PrefixesTheName) {
  Capture capture;
  Logger logger(capture.sink());
  NamedLogger("Stats", logger).Error("Unable to get cpu stats");
  NamedLogger("App", logger).Info("up");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_NE(capture.lines[0].find("level=error msg=\"[Stats] Unable to get cpu stats\"\n"),
            std::string::npos);
  EXPECT_NE(capture.lines[1].find("msg=\"[App] up\"\n"), std::string::npos);
}

TEST(Logger, LinesStayWholeUnderConcurrentWriters) {
  // The sink appends piecewise, so interleaving would show if a line were not written
  // under the logger's own lock.
  std::string out;
  Logger logger([&out](std::string_view line) {
    for (const char c : line) out.push_back(c);
  });
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < kLines; ++i) logger.Write(Level::Info, "writer" + std::to_string(t));
    });
  }
  for (auto& thread : threads) thread.join();

  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    EXPECT_EQ(line.rfind("time="), 0u) << line;
    EXPECT_EQ(line.find("time=", 1), std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
}  // namespace platform::log
