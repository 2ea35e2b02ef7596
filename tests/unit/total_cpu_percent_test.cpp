#include "platform/cpu/total_cpu_percent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#ifdef __linux__
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#include "canned_times.h"

namespace platform::cpu {
namespace {

using std::chrono::milliseconds;
using tarnwick::test::CannedTimes;
using tarnwick::test::Times;
using Clock = std::chrono::steady_clock;

TEST(BusyShare, Rules) {
  const struct {
    CpuTimes first, second;
    double share;
  } cases[] = {
      {{100, 900}, {150, 950}, 50},   // the plain ratio
      {{100, 900}, {100, 900}, 0},    // nothing grew: 0, not 100
      {{100, 900}, {100, 1000}, 0},   // busy did not grow
      {{100, 900}, {90, 1000}, 0},    // busy went backwards
      {{100, 900}, {150, 850}, 100},  // busy grew, total did not
      {{100, 900}, {200, 850}, 100},  // idle went backwards faster: total shrank
      {{100, 900}, {200, 820}, 100},  // busy grew more than total: clamped
      {{0, 0}, {1, 3}, 25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(BusyShare(c.first, c.second), c.share)
        << c.first.busy << "/" << c.first.idle << " -> " << c.second.busy << "/" << c.second.idle;
  }
}

TEST(TotalCpuPercent, OneShareFromTwoSamples) {
  CannedTimes source({Times(100, 900), Times(130, 970)});
  const auto shares = TotalCpuPercent(milliseconds(1), false, source);
  ASSERT_TRUE(shares.ok());
  ASSERT_EQ(shares.value().size(), 1u);
  EXPECT_DOUBLE_EQ(shares.value()[0], 30);
}

TEST(TotalCpuPercent, FailedFirstSampleReturnsBeforeTheSleep) {
  CannedTimes source({Error("open /proc/stat: Permission denied")});
  const auto start = Clock::now();
  // Far longer than any wait a loaded machine adds, so only the sleep can pass the bound.
  const auto shares = TotalCpuPercent(std::chrono::seconds(120), false, source);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
  ASSERT_FALSE(shares.ok());
  EXPECT_EQ(shares.error().message(), "open /proc/stat: Permission denied");
}

TEST(TotalCpuPercent, FailedSecondSampleReturnsAfterTheSleep) {
  CannedTimes source({Times(1, 1), Error("read /proc/stat: Input/output error")});
  const auto start = Clock::now();
  const auto shares = TotalCpuPercent(milliseconds(300), false, source);
  EXPECT_GE(Clock::now() - start, milliseconds(300));
  ASSERT_FALSE(shares.ok());
  EXPECT_EQ(shares.error().message(), "read /proc/stat: Input/output error");
}

TEST(TotalCpuPercent, RealSystemOverOneSecond) {
  const auto start = Clock::now();
  const auto shares = TotalCpuPercent(std::chrono::seconds(1), false);
  const auto took = Clock::now() - start;
  ASSERT_TRUE(shares.ok()) << shares.error().message();
  ASSERT_EQ(shares.value().size(), 1u);
  EXPECT_GE(shares.value()[0], 0);
  EXPECT_LE(shares.value()[0], 100);
  EXPECT_GE(took, std::chrono::seconds(1));
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(TotalCpuPercent, RealSystemWithEveryCoreBusy) {
  // Other load can only raise the share, so a lower bound is safe on a shared machine.
  std::atomic<bool> stop{false};
  std::vector<std::thread> spinners;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
      static_cast<unsigned>(CPU_COUNT(&allowed)) < cores) {
    GTEST_SKIP() << "this process may not run on every processor";
  }
#elif defined(_WIN32)
  DWORD_PTR allowed = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system) &&
      static_cast<DWORD>(std::popcount(allowed)) < GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)) {
    GTEST_SKIP() << "this process may not run on every processor";
  }
#endif
  for (unsigned i = 0; i < cores; ++i) {
    spinners.emplace_back([&stop] {
      volatile unsigned long n = 0;
      while (!stop.load(std::memory_order_relaxed)) n = n + 1;
    });
  }
  std::this_thread::sleep_for(milliseconds(100));
  const auto shares = TotalCpuPercent(std::chrono::seconds(1), false);
  stop = true;
  for (auto& spinner : spinners) spinner.join();
  ASSERT_TRUE(shares.ok());
  EXPECT_GE(shares.value()[0], 80);
}

}  // namespace
}  // namespace platform::cpu
