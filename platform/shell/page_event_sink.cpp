#include "platform/shell/page_event_sink.h"

#include "platform/shell/page_scripts.h"

namespace platform::shell {

PageEventSink::PageEventSink(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

void PageEventSink::Deliver(std::string_view name, std::string_view json_args) {
  {
    MutexLock lock(&state_->mutex);
    if (state_->gone) return;
  }
  const std::uint64_t ticket = ++sent_;
  backend_->Post([backend = backend_, state = state_, ticket,
                  script = DeliverScript(name, json_args)]() mutable {
    backend->Evaluate(std::move(script), [state, ticket] {
      MutexLock lock(&state->mutex);
      state->finished = ticket;
      state->changed.NotifyAll();
    });
  });
  State& state = *state_;
  MutexLock lock(&state.mutex);
  while (!state.gone && state.finished < ticket) state.changed.Wait(&state.mutex);
}

void PageEventSink::WindowGone() {
  MutexLock lock(&state_->mutex);
  state_->gone = true;
  state_->changed.NotifyAll();
}

}  // namespace platform::shell
