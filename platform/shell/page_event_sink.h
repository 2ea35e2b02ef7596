#pragma once

#include <cstdint>
#include <memory>

#include "platform/mutex.h"
#include "platform/shell/backend.h"
#include "platform/shell/event_sink.h"

namespace platform::shell {

// Delivers events into the web view with one evaluation in flight: the next is sent only
// when the page has run the last, so a backlog stays in the bounded queue instead of
// piling up inside the web view. Once the window is gone nothing is delivered and no
// delivery waits. Deliver runs on the delivery task only.
class PageEventSink final : public EventSink {
 public:
  explicit PageEventSink(std::shared_ptr<Backend> backend);

  void Deliver(std::string_view name, std::string_view json_args) override;
  // From the main thread, when the message loop has ended.
  void WindowGone();

 private:
  // Shared with the evaluations in flight, which may finish after the sink is gone.
  struct State {
    Mutex mutex;
    CondVar changed;
    bool gone GUARDED_BY(mutex) = false;
    std::uint64_t finished GUARDED_BY(mutex) = 0;
  };
  std::shared_ptr<Backend> backend_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::uint64_t sent_ = 0;  // the delivery task's own
};

}  // namespace platform::shell
