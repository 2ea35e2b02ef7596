#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/mutex.h"
#include "platform/shell/event.h"

namespace platform::shell {

// The bounded queue between emitters and the delivery task. Emitters wait while it is
// full; nothing is dropped and the order of emission is kept. Every method may be called
// from any thread.
class EventQueue {
 public:
  static constexpr std::size_t kCapacity = 100;

  // Waits while kCapacity events are queued.
  void Push(Event event) EXCLUDES(mutex_);
  // Waits for the next event; empty once the queue is closed.
  std::optional<Event> Pop() EXCLUDES(mutex_);
  // Ends taking: Pop returns empty from now on. Emitters still queue until the queue is
  // full, then wait for good, as nothing is taken any more.
  void Close() EXCLUDES(mutex_);

  std::size_t size() const EXCLUDES(mutex_);

 private:
  mutable Mutex mutex_;
  CondVar not_full_;
  CondVar not_empty_;
  std::deque<Event> events_ GUARDED_BY(mutex_);
  bool closed_ GUARDED_BY(mutex_) = false;
};

}  // namespace platform::shell
