#include <gtest/gtest.h>

#include <chrono>

#include "platform/cpu/cpu_times.h"
#include "platform/cpu/total_cpu_percent.h"

namespace platform::cpu {
namespace {

using namespace std::chrono_literals;

TEST(GetSystemTimes, TimesGrowAndBusyExcludesIdle) {
  const auto first = SystemTimes().Read(false);
  ASSERT_TRUE(first.ok()) << first.error().message();
  ASSERT_EQ(first.value().size(), 1u);
  // Keep one processor busy for a moment so busy time has to grow.
  const auto until = std::chrono::steady_clock::now() + 300ms;
  volatile unsigned spin = 0;
  while (std::chrono::steady_clock::now() < until) spin = spin + 1;
  const auto second = SystemTimes().Read(false);
  ASSERT_TRUE(second.ok()) << second.error().message();

  const CpuTimes& before = first.value()[0];
  const CpuTimes& after = second.value()[0];
  EXPECT_GE(before.busy, 0);
  EXPECT_GT(before.idle, 0);
  EXPECT_GT(after.busy, before.busy);
  EXPECT_GE(after.idle, before.idle);
  // 100 ns ticks: 300 ms of one processor is 3,000,000; idle counted as busy would make
  // busy grow by all processors' whole interval at least.
  EXPECT_GT(after.busy - before.busy, 1'000'000);
}

TEST(GetSystemTimes, OnlyAllProcessorsTogether) {
  const auto times = SystemTimes().Read(true);
  ASSERT_FALSE(times.ok());
  EXPECT_FALSE(times.error().message().empty());
}

TEST(GetSystemTimes, TotalCpuPercentGivesOneShareInRange) {
  const auto shares = TotalCpuPercent(200ms, false);
  ASSERT_TRUE(shares.ok()) << shares.error().message();
  ASSERT_EQ(shares.value().size(), 1u);
  EXPECT_GE(shares.value()[0], 0);
  EXPECT_LE(shares.value()[0], 100);
}

}  // namespace
}  // namespace platform::cpu
