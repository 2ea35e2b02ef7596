#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "pkg/sys/stats.h"
#include "platform/shell/event_queue.h"

namespace sys {
namespace {

using platform::shell::EventQueue;
using platform::shell::ShellRuntime;

TEST(Startup, SetsTheLoggerAndReturnsBeforeAnyReading) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  const auto stats = std::make_shared<Stats>(
      [calls](std::chrono::nanoseconds interval, bool) -> platform::Result<std::vector<double>> {
        std::this_thread::sleep_for(interval);
        ++*calls;
        return std::vector<double>{5};
      });
  EXPECT_FALSE(stats->log().has_value());
  const platform::Error error = stats->Startup(ShellRuntime(std::make_shared<EventQueue>()));
  EXPECT_FALSE(error);
  EXPECT_EQ(calls->load(), 0);
  ASSERT_TRUE(stats->log().has_value());
  EXPECT_EQ(stats->log()->name(), "Stats");
}

TEST(Startup, ThreadThatCannotBeCreatedIsTheHooksError) {
  tarnwick::test::LogCapture capture;
  auto calls = std::make_shared<std::atomic<int>>(0);
  const auto stats = std::make_shared<Stats>(
      [calls](std::chrono::nanoseconds, bool) -> platform::Result<std::vector<double>> {
        ++*calls;
        return std::vector<double>{5};
      },
      [](std::function<void()>) {
        // What std::thread throws when the system has no thread to give.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      });
  auto queue = std::make_shared<EventQueue>();
  const platform::Error error = stats->Startup(ShellRuntime(queue));
  ASSERT_TRUE(error);
  EXPECT_EQ(error.message().rfind("unable to start the sampling task: ", 0), 0u) << error.message();
  EXPECT_GT(error.message().size(), std::string("unable to start the sampling task: ").size());
  // The shell logs the hook's error; the service itself writes nothing and measures nothing.
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(calls->load(), 0);
  EXPECT_EQ(queue->size(), 0u);
}

}  // namespace
}  // namespace sys
