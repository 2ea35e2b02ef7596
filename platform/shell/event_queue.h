#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/shell/event.h"

namespace platform::shell {

// The bounded queue between emitters and the delivery task. Emitters wait while it is
// full; nothing is dropped and the order of emission is kept.
class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 100;

  // Waits while kCapacity events are queued.
  void Push(Event event);
  // Waits for the next event; empty once the queue is closed.
  std::optional<Event> Pop();
  // Ends taking: Pop returns empty from now on. Emitters still queue until the queue is
  // full, then wait for good, as nothing is taken any more.
  void Close();

  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<Event> events_;
  bool closed_ = false;
};

}  // namespace platform::shell
