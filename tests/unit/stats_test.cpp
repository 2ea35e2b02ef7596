#include "pkg/sys/stats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sys {
namespace {

using Clock = std::chrono::steady_clock;
using platform::Error;
using platform::Result;

Stats::Measure Share(double share) {
  return [share](std::chrono::nanoseconds, bool) -> Result<std::vector<double>> {
    return std::vector<double>{share};
  };
}

TEST(RoundShare, HalvesAwayFromZeroOnTheExactValue) {
  const struct {
    double share;
    std::int64_t average;
  } cases[] = {
      {0, 0},     {0.49999999999999994, 0}, {0.5, 1},    {2.5, 3},   {37.49, 37},
      {37.5, 38}, {99.49999999999999, 99},  {99.5, 100}, {100, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundShare(c.share), c.average) << c.share;
}

TEST(GetCPUUsage, ReadingAndItsJson) {
  const auto stats = std::make_shared<Stats>(Share(37.5));
  const std::unique_ptr<CPUUsage> reading = stats->GetCPUUsage();
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->Average, 38);
  EXPECT_EQ(nlohmann::json(*reading).dump(), R"({"avg":38})");
  EXPECT_EQ(UsageEventArgs(reading.get()).dump(), R"([{"avg":38}])");
  EXPECT_EQ(UsageEventArgs(nullptr).dump(), "[null]");
}

TEST(GetCPUUsage, MeasuresOneSecondWithThePerProcessorSwitchOff) {
  std::chrono::nanoseconds asked{};
  bool per_cpu = true;
  const auto stats = std::make_shared<Stats>(
      [&](std::chrono::nanoseconds interval, bool each) -> Result<std::vector<double>> {
        asked = interval;
        per_cpu = each;
        return std::vector<double>{1};
      });
  stats->GetCPUUsage();
  EXPECT_EQ(asked, std::chrono::nanoseconds(1'000'000'000));
  EXPECT_FALSE(per_cpu);
}

TEST(GetCPUUsage, FailureBeforeStartupGivesNoReading) {
  const auto stats =
      std::make_shared<Stats>([](std::chrono::nanoseconds, bool) -> Result<std::vector<double>> {
        return Error("open /proc/stat: Permission denied");
      });
  EXPECT_FALSE(stats->GetCPUUsage());
}

TEST(GetCPUUsage, MeasurementsRunSideBySide) {
  // Each measurement waits inside the source until both are there: calls that were held
  // one after another would never meet, whatever the machine's speed.
  std::mutex mutex;
  std::condition_variable both_in;
  int inside = 0;
  const auto stats =
      std::make_shared<Stats>([&](std::chrono::nanoseconds, bool) -> Result<std::vector<double>> {
        std::unique_lock lock(mutex);
        ++inside;
        both_in.notify_all();
        if (!both_in.wait_for(lock, std::chrono::seconds(30), [&] { return inside == 2; })) {
          return Error("the other measurement never started");
        }
        return std::vector<double>{50};
      });
  std::unique_ptr<CPUUsage> second;
  std::thread other([&] { second = stats->GetCPUUsage(); });
  const std::unique_ptr<CPUUsage> first = stats->GetCPUUsage();
  other.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST(GetCPUUsage, RealMeasurementsMayOverlap) {
  const auto stats = std::make_shared<Stats>();
  const auto start = Clock::now();
  std::unique_ptr<CPUUsage> first, second;
  std::thread other([&] { second = stats->GetCPUUsage(); });
  first = stats->GetCPUUsage();
  other.join();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  for (const CPUUsage* reading : {first.get(), second.get()}) {
    EXPECT_GE(reading->Average, 0);
    EXPECT_LE(reading->Average, 100);
  }
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
}

TEST(Stats, DescribesItsMethodsForBinding) {
  const auto stats = std::make_shared<Stats>(Share(1));
  const platform::shell::ServiceDescription description = stats->Describe();
  EXPECT_EQ(description.package, "sys");
  EXPECT_EQ(description.type, "Stats");
  ASSERT_EQ(description.methods.size(), 2u);
  const auto& get = description.methods[0];
  EXPECT_EQ(get.name, "GetCPUUsage");
  EXPECT_FALSE(get.hook);
  const auto answer = get.call(nlohmann::json::array());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value().dump(), R"({"avg":1})");
  EXPECT_FALSE(get.call(nlohmann::json::array({1})).ok());  // takes no arguments
  const auto& startup = description.methods[1];
  EXPECT_EQ(startup.name, "Startup");
  using Kind = platform::shell::Method::Kind;
  EXPECT_EQ(startup.parameters, std::vector<Kind>{Kind::kShellRuntime});
  EXPECT_EQ(startup.results, std::vector<Kind>{Kind::kError});
  EXPECT_TRUE(startup.hook);
}

}  // namespace
}  // namespace sys
