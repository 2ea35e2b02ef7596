#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace platform::shell {

// Counts the ends of the page's process. The page is loaded again after each, unless
// kLimit ends fell within kWindow: a process that keeps dying would only make a busy loop.
class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kLimit = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // Records an end; whether the page may be loaded again.
  bool Ended(Clock::time_point at);

 private:
  std::deque<Clock::time_point> ends_;  // the last kLimit at most
};

}  // namespace platform::shell
