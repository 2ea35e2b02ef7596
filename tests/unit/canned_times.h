#pragma once

#include <deque>

#include "platform/cpu/cpu_times.h"

namespace tarnwick::test {

// Hands out prepared samples (or failures) in order; the fault a real system can't
// produce on demand.
class CannedTimes final : public platform::cpu::TimesSource {
 public:
  using Sample = platform::Result<std::vector<platform::cpu::CpuTimes>>;

  explicit CannedTimes(std::deque<Sample> samples) : samples_(std::move(samples)) {}

  Sample Read(bool) override {
    if (samples_.empty()) return platform::Error("no more samples");
    Sample next = samples_.front();
    samples_.pop_front();
    return next;
  }

 private:
  std::deque<Sample> samples_;
};

inline CannedTimes::Sample Times(double busy, double idle) {
  return std::vector<platform::cpu::CpuTimes>{{busy, idle}};
}

}  // namespace tarnwick::test
