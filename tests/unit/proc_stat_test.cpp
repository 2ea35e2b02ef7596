#include "platform/cpu/proc_stat.h"

#include <gtest/gtest.h>

namespace platform::cpu {
namespace {

constexpr const char* kStat =
    "cpu  100 20 30 400 5 6 7 8 50 9\n"
    "cpu0 60 10 15 200 2 3 4 4 25 5\n"
    "cpu1 40 10 15 200 3 3 3 4 25 4\n"
    "intr 12345 0 0\n"
    "ctxt 999\n";

TEST(ParseProcStat, AggregateLineCountsEveryNonIdleTimeButGuest) {
  const auto times = ParseProcStat(kStat, false);
  ASSERT_TRUE(times.ok()) << times.error().message();
  ASSERT_EQ(times.value().size(), 1u);
  // user + nice + system + iowait + irq + softirq + steal; guest is inside user already.
  EXPECT_EQ(times.value()[0].busy, 100 + 20 + 30 + 5 + 6 + 7 + 8);
  EXPECT_EQ(times.value()[0].idle, 400);
}

TEST(ParseProcStat, PerProcessorLines) {
  const auto times = ParseProcStat(kStat, true);
  ASSERT_TRUE(times.ok());
  ASSERT_EQ(times.value().size(), 2u);
  EXPECT_EQ(times.value()[1].busy, 40 + 10 + 15 + 3 + 3 + 3 + 4);
}

TEST(ParseProcStat, OldKernelWithFourFields) {
  const auto times = ParseProcStat("cpu 1 2 3 4\n", false);
  ASSERT_TRUE(times.ok());
  EXPECT_EQ(times.value()[0].busy, 6);
  EXPECT_EQ(times.value()[0].idle, 4);
}

TEST(ParseProcStat, RejectsBadText) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "no cpu line"},
      {"intr 1 2\n", "no cpu line"},
      {"cpu0 1 2 3 4\n", "no cpu line"},
      {"cpu 1 2 3\n", "has 3 fields"},
      {"cpu\n", "has 0 fields"},
      {"cpu 1 2 x 4\n", "x is not a number"},
      {"cpu 1 2 -3 4\n", "-3 is not a number"},
      {"cpu 1 2 3 4.5\n", "4.5 is not a number"},
      {"cpu 1 2 3 99999999999999999999999\n", "out of range"},
  };
  for (const auto& c : cases) {
    const auto times = ParseProcStat(c.text, false);
    ASSERT_FALSE(times.ok()) << c.text;
    EXPECT_NE(times.error().message().find(c.error), std::string::npos)
        << c.text << " -> " << times.error().message();
  }
}

}  // namespace
}  // namespace platform::cpu
