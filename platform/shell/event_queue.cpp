#include "platform/shell/event_queue.h"

namespace platform::shell {

void EventQueue::Push(Event event) {
  std::unique_lock lock(mutex_);
  not_full_.wait(lock, [this] { return events_.size() < kCapacity; });
  events_.push_back(std::move(event));
  not_empty_.notify_one();
}

std::optional<Event> EventQueue::Pop() {
  std::unique_lock lock(mutex_);
  not_empty_.wait(lock, [this] { return closed_ || !events_.empty(); });
  if (closed_) return std::nullopt;
  Event event = std::move(events_.front());
  events_.pop_front();
  not_full_.notify_one();
  return event;
}

void EventQueue::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  not_empty_.notify_all();
}

std::size_t EventQueue::size() const {
  const std::lock_guard lock(mutex_);
  return events_.size();
}

}  // namespace platform::shell
