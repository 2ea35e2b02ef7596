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
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] { return state->stopped || !state->calls.empty(); });
      if (state->stopped) return;
      auto [call, tag] = std::move(state->calls.front());
      state->calls.pop_front();
      lock.unlock();
      // Detached: a call may outlast the window, and the process does not wait for it.
      std::thread([bindings, answer, call = std::move(call), tag = tag] {
        answer(tag, call.id, DispatchCall(*bindings, call));
      }).detach();
    }
  });
}

void CallLoop::Submit(CallMessage call, std::uint64_t tag) {
  const std::lock_guard lock(state_->mutex);
  state_->calls.emplace_back(std::move(call), tag);
  state_->changed.notify_one();
}

void CallLoop::Stop() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    state_->changed.notify_all();
  }
  if (task_.joinable()) task_.join();
}

}  // namespace platform::shell
