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

namespace platform::shell {
namespace {

using namespace std::chrono_literals;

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
    return changed_.wait_for(lock, 10s, [&] { return delivered_.size() >= count; });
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
  EXPECT_EQ(blocked.wait_for(10s), std::future_status::ready);
  ASSERT_TRUE(sink->WaitFor(102));
  const std::vector<std::string> delivered = sink->delivered();
  ASSERT_EQ(delivered.size(), 102u);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_EQ(delivered[i], "cpu_usage [{\"avg\":" + std::to_string(i) + "}]");
  }
  EXPECT_EQ(delivered[101], "cpu_usage [null]");
}

// A sink that fails on every event, as a page side that throws would.
class ThrowingSink final : public EventSink {
 public:
  void Deliver(std::string_view, std::string_view) override {
    ++calls;
    throw std::runtime_error("page side gone");
  }
  std::atomic<int> calls{0};
};

TEST(EventDelivery, WhatTheSinkThrowsEndsTheTaskWithOneLine) {
  tarnwick::test::LogCapture capture;
  auto queue = std::make_shared<EventQueue>();
  auto sink = std::make_shared<ThrowingSink>();
  EventDelivery delivery(queue, sink);
  delivery.Start();
  const ShellRuntime runtime(queue);
  runtime.EmitEvent("cpu_usage", nlohmann::json::array({nullptr}));
  const auto start = std::chrono::steady_clock::now();
  while (capture.lines().empty() && std::chrono::steady_clock::now() - start < 10s) {
    std::this_thread::sleep_for(5ms);
  }
  // An event after the failure stays queued: the task has ended.
  runtime.EmitEvent("cpu_usage", nlohmann::json::array({nullptr}));
  delivery.Stop();
  const std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find(" level=error msg=\"[App] the event delivery stopped: page side gone\"\n"),
      std::string::npos)
      << lines[0];
  EXPECT_EQ(sink->calls.load(), 1);
  EXPECT_EQ(queue->size(), 1u);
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
