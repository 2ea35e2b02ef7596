#include "platform/shell/page_calls.h"

#include <exception>

#include <fmt/core.h>

namespace platform::shell {

Result<nlohmann::json> DispatchCall(const Bindings& bindings, const CallMessage& call) {
  const auto method = bindings.methods.find(call.name);
  if (method == bindings.methods.end()) {
    return Error(fmt::format("no method named \"{}\" is bound", call.name));
  }
  try {
    Result<nlohmann::json> result = method->second.call(call.args);
    if (!result.ok()) return Error(fmt::format("{}: {}", call.name, result.error().message()));
    return result;
  } catch (const std::exception& e) {
    return Error(fmt::format("{} failed: {}", call.name, e.what()));
  }
}

CallLoop::CallLoop(std::shared_ptr<const Bindings> bindings, Answer answer)
    : bindings_(std::move(bindings)), answer_(std::move(answer)) {}

CallLoop::~CallLoop() { Stop(); }

void CallLoop::Start() {
  if (task_.joinable()) return;
  task_ = std::thread([state = state_, bindings = bindings_, answer = answer_] {
    for (;;) {
      std::pair<CallMessage, std::uint64_t> next;
      {
        MutexLock lock(&state->mutex);
        while (!state->stopped && state->calls.empty()) state->changed.Wait(&state->mutex);
        if (state->stopped) return;
        next = std::move(state->calls.front());
        state->calls.pop_front();
      }
      auto [call, tag] = std::move(next);
      // Detached: a call may outlast the window, and the process does not wait for it.
      std::thread([bindings, answer, call = std::move(call), tag = tag] {
        answer(tag, call.id, DispatchCall(*bindings, call));
      }).detach();
    }
  });
}

void CallLoop::Submit(CallMessage call, std::uint64_t tag) {
  MutexLock lock(&state_->mutex);
  state_->calls.emplace_back(std::move(call), tag);
  state_->changed.NotifyOne();
}

void CallLoop::Stop() {
  {
    MutexLock lock(&state_->mutex);
    state_->stopped = true;
    state_->changed.NotifyAll();
  }
  if (task_.joinable()) task_.join();
}

}  // namespace platform::shell
