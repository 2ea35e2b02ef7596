#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "pkg/sys/stats.h"
#include "platform/shell/event_delivery.h"
#include "wait_limit.h"

namespace sys {
namespace {

using namespace std::chrono_literals;
using tarnwick::test::kHang;
using Clock = std::chrono::steady_clock;
using platform::shell::EventQueue;
using platform::shell::ShellRuntime;

// Records when each event reached the page side.
class Recorder final : public platform::shell::EventSink {
 public:
  struct Delivery {
    Clock::time_point at;
    std::string text;
  };
  void Deliver(std::string_view name, std::string_view json_args) override {
    const std::lock_guard lock(mutex_);
    deliveries_.push_back({Clock::now(), std::string(name) + " " + std::string(json_args)});
    arrived_.notify_all();
  }
  std::vector<Delivery> WaitFor(std::size_t count, std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return deliveries_.size() >= count; });
    return deliveries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Delivery> deliveries_;
};

TEST(SamplingLoop, FailingReadsEmitNullWithoutBackOffUntilTheQueueIsFull) {
  tarnwick::test::LogCapture capture;
  auto calls = std::make_shared<std::atomic<int>>(0);
  const auto stats = std::make_shared<Stats>(
      [calls](std::chrono::nanoseconds, bool) -> platform::Result<std::vector<double>> {
        ++*calls;
        return platform::Error("open /proc/stat: Permission denied");
      });
  auto queue = std::make_shared<EventQueue>();  // nothing takes from it
  const auto start = Clock::now();
  ASSERT_FALSE(stats->Startup(ShellRuntime(queue)));

  while (queue->size() < EventQueue::kCapacity && Clock::now() - start < kHang) {
    std::this_thread::sleep_for(5ms);
  }
  const auto filled = Clock::now() - start;
  // The 101st measurement comes after the 100th emit's pause; a loaded machine may take a
  // while to get there. A loop that went on while the queue is full would pass 101 soon.
  while (capture.lines().size() < 101 && Clock::now() - start < kHang) {
    std::this_thread::sleep_for(5ms);
  }
  std::this_thread::sleep_for(100ms);

  ASSERT_EQ(queue->size(), EventQueue::kCapacity);
  EXPECT_GE(filled, 99ms);  // a 1 ms pause after every emit, and nothing longer
  EXPECT_LT(filled, 50s);   // a one-second pause would take 99 s
  // The 101st measurement waits in the emit: no further measurement while the queue is full.
  EXPECT_EQ(calls->load(), 101);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 101u);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find(" level=error msg=\"[Stats] Unable to get cpu stats: open /proc/stat: "
                        "Permission denied\"\n"),
              std::string::npos)
        << line;
  }
  EXPECT_EQ(queue->Pop()->args.dump(), "[null]");
}

TEST(SamplingLoop, CycleThatThrowsIsLostWithOneLineAndTheNextMeasuresAnew) {
  tarnwick::test::LogCapture capture;
  auto calls = std::make_shared<std::atomic<int>>(0);
  const auto stats = std::make_shared<Stats>(
      [calls](std::chrono::nanoseconds, bool) -> platform::Result<std::vector<double>> {
        if (++*calls <= 2) throw std::runtime_error("counters gone");
        return std::vector<double>{37};
      });
  auto queue = std::make_shared<EventQueue>();  // nothing takes from it
  ASSERT_FALSE(stats->Startup(ShellRuntime(queue)));

  const auto start = Clock::now();
  while (queue->size() == 0 && Clock::now() - start < kHang) {
    std::this_thread::sleep_for(5ms);
  }
  // The lost cycles emitted nothing, neither a stale reading nor one of their own.
  ASSERT_GT(queue->size(), 0u);
  EXPECT_EQ(queue->Pop()->args.dump(), R"([{"avg":37}])");
  EXPECT_GE(calls->load(), 3);
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    EXPECT_NE(line.find(" level=error msg=\"[Stats] a sampling cycle failed: counters gone\"\n"),
              std::string::npos)
        << line;
  }
}

TEST(SamplingLoop, RealReadingsEachTakeASecond) {
  auto queue = std::make_shared<EventQueue>();
  auto recorder = std::make_shared<Recorder>();
  platform::shell::EventDelivery delivery(queue, recorder);
  delivery.Start();
  const auto stats = std::make_shared<Stats>();
  const auto start = Clock::now();
  ASSERT_FALSE(stats->Startup(ShellRuntime(queue)));

  const auto deliveries = recorder->WaitFor(3, kHang);
  delivery.Stop();
  ASSERT_GE(deliveries.size(), 3u);
  // Each reading measures a whole second, one after the other. When a loaded machine
  // delivers them is not bounded, so the gaps between deliveries are not tested.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(deliveries[i].at - start, std::chrono::seconds(i + 1)) << "reading " << i;
  }
  for (const auto& delivery_seen : deliveries) {
    EXPECT_EQ(delivery_seen.text.rfind("cpu_usage [{\"avg\":", 0), 0u) << delivery_seen.text;
  }
}

}  // namespace
}  // namespace sys
