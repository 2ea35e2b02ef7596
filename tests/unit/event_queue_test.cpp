#include "platform/shell/event_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "platform/shell/event_delivery.h"
#include "platform/shell/runtime.h"
#include "wait_limit.h"

namespace platform::shell {
namespace {

using namespace std::chrono_literals;
using tarnwick::test::kHang;

// A sink that can be stalled, as a page that stops taking events would be.
class StallableSink final : public EventSink {
 public:
  void Deliver(std::string_view name, std::string_view json_args) override {
    std::unique_lock lock(mutex_);
    delivered_.push_back(std::string(name) + " " + std::string(json_args));
    changed_.notify_all();
    changed_.wait(lock, [this] { return !stalled_; });
  }
  void Resume() {
    const std::lock_guard lock(mutex_);
    stalled_ = false;
    changed_.notify_all();
  }
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHang, [&] { return delivered_.size() >= count; });
  }
  std::vector<std::string> delivered() {
    const std::lock_guard lock(mutex_);
    return delivered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> delivered_;
  bool stalled_ = true;
};

TEST(EventDelivery, FullQueueMakesTheEmitterWaitAndLosesNothing) {
  auto queue = std::make_shared<EventQueue>();
  auto sink = std::make_shared<StallableSink>();
  EventDelivery delivery(queue, sink);
  delivery.Start();
  const ShellRuntime runtime(queue);

  // The first event is taken by the delivery task and stalls there; 100 more fill the queue.
  runtime.EmitEvent("cpu_usage", nlohmann::json::array({nlohmann::json{{"avg", 0}}}));
  ASSERT_TRUE(sink->WaitFor(1));
  for (int i = 1; i <= 100; ++i) {
    runtime.EmitEvent("cpu_usage", nlohmann::json::array({nlohmann::json{{"avg", i}}}));
  }
  EXPECT_EQ(queue->size(), EventQueue::kCapacity);

  auto blocked = std::async(std::launch::async, [&runtime] {
    runtime.EmitEvent("cpu_usage", nlohmann::json::array({nullptr}));
  });
  EXPECT_EQ(blocked.wait_for(200ms), std::future_status::timeout);

  sink->Resume();
  EXPECT_EQ(blocked.wait_for(kHang), std::future_status::ready);
  ASSERT_TRUE(sink->WaitFor(102));
  const std::vector<std::string> delivered = sink->delivered();
  ASSERT_EQ(delivered.size(), 102u);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(delivered[i], "cpu_usage [{\"avg\":" + std::to_string(i) + "}]");
  }
  EXPECT_EQ(delivered[101], "cpu_usage [null]");
}

// A sink that fails on the first event, as a page side that throws once would, and
// records the rest.
class OnceThrowingSink final : public EventSink {
 public:
  void Deliver(std::string_view name, std::string_view json_args) override {
    const std::lock_guard lock(mutex_);
    if (calls_++ == 0) throw std::runtime_error("page side gone");
    delivered_.push_back(std::string(name) + " " + std::string(json_args));
    changed_.notify_all();
  }
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kHang, [&] { return delivered_.size() >= count; });
    return delivered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  std::vector<std::string> delivered_;
};

TEST(EventDelivery, EventTheSinkThrowsForIsLostWithOneLineAndTheNextAreDelivered) {
  tarnwick::test::LogCapture capture;
  auto queue = std::make_shared<EventQueue>();
  auto sink = std::make_shared<OnceThrowingSink>();
  EventDelivery delivery(queue, sink);
  delivery.Start();
  const ShellRuntime runtime(queue);
  for (int i = 0; i < 3; ++i) {
    runtime.EmitEvent("cpu_usage", nlohmann::json::array({nlohmann::json{{"avg", i}}}));
  }
  const std::vector<std::string> delivered = sink->WaitFor(2);
  delivery.Stop();
  EXPECT_EQ(delivered,
            (std::vector<std::string>{R"(cpu_usage [{"avg":1}])", R"(cpu_usage [{"avg":2}])"}));
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find(
          " level=error msg=\"[App] the event cpu_usage was not delivered: page side gone\"\n"),
      std::string::npos)
      << lines[0];
  EXPECT_EQ(queue->size(), 0u);
}

TEST(EventDelivery, EncodesArgumentListsCompactly) {
  const struct {
    nlohmann::json args;
    const char* text;
  } cases[] = {
      {nlohmann::json::array({nlohmann::json{{"avg", 37}}}), R"([{"avg":37}])"},
      {nlohmann::json::array({nullptr}), "[null]"},
      {nlohmann::json::array({1, "two", nlohmann::json::array({3})}), R"([1,"two",[3]])"},
      {nlohmann::json::array({"bad \xff utf-8"}), "[\"bad \xef\xbf\xbd utf-8\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeArgs(c.args), c.text);
}

TEST(EventQueue, ClosedQueueKeepsTakingUntilFull) {
  EventQueue queue;
  queue.Close();
  for (std::size_t i = 0; i < EventQueue::kCapacity; ++i)
    queue.Push({"e", nlohmann::json::array()});
  EXPECT_FALSE(queue.Pop().has_value());
  EXPECT_EQ(queue.size(), EventQueue::kCapacity);
}

}  // namespace
}  // namespace platform::shell
