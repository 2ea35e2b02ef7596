#include "platform/shell/event_queue.h"

namespace platform::shell {

void EventQueue::Push(Event event) {
  MutexLock lock(&mutex_);
  while (events_.size() >= kCapacity) not_full_.Wait(&mutex_);
  events_.push_back(std::move(event));
  not_empty_.NotifyOne();
}

std::optional<Event> EventQueue::Pop() {
  MutexLock lock(&mutex_);
  while (!closed_ && events_.empty()) not_empty_.Wait(&mutex_);
  if (closed_) return std::nullopt;
  Event event = std::move(events_.front());
  events_.pop_front();
  not_full_.NotifyOne();
  return event;
}

void EventQueue::Close() {
  MutexLock lock(&mutex_);
  closed_ = true;
  not_empty_.NotifyAll();
}

std::size_t EventQueue::size() const {
  MutexLock lock(&mutex_);
  return events_.size();
}

}  // namespace platform::shell
