#pragma once

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {

// The state of one facility's initialisation: it runs at most once per process, and a
// request while it runs would be a dependency cycle.
//
// Not thread-safe: facilities are requested only during start-up, one after another on
// the process's main thread.
class Initialization {
 public:
  template <typename Routine>
  void Request(const char* facility, Routine&& routine) {
    if (state_ == State::kDone) return;
    if (state_ == State::kRunning) {
      std::fprintf(stderr, "start-up: %s requested while it initialises\n", facility);
      std::abort();
    }
    state_ = State::kRunning;
    std::forward<Routine>(routine)();
    state_ = State::kDone;
  }

  bool done() const { return state_ == State::kDone; }

 private:
  enum class State { kNotStarted, kRunning, kDone };
  State state_ = State::kNotStarted;
};

}  // namespace platform
