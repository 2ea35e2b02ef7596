#include "platform/shell/page_calls.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "platform/log/named_logger.h"
#include "platform/log/task_boundary.h"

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
  } catch (...) {
    return Error(fmt::format("{} failed: unknown exception", call.name));
  }
}

CallLoop::CallLoop(std::shared_ptr<const Bindings> bindings, Answer answer, StartTask start_task)
    : bindings_(std::move(bindings)),
      answer_(std::move(answer)),
      start_task_(std::move(start_task)) {}

CallLoop::~CallLoop() { Stop(); }

void CallLoop::Start() {
  if (task_.joinable()) return;
  task_ = std::thread(
      [state = state_, bindings = bindings_, answer = answer_, start_task = start_task_] {
        log::AtTaskBoundary(log::NamedLogger("App"), "the call loop stopped",
                            [&] { RunCalls(*state, bindings, answer, start_task); });
      });
}

namespace {

// The last resort for a call whose ordinary answer could not be given: the page's promise
// settles with the error. Only when even that fails is the call left unanswered, with a
// line saying so.
void AnswerWithError(const CallLoop::Answer& answer, std::uint64_t tag, std::int64_t id,
                     std::string_view name, std::string_view failure,
                     std::string_view reason) noexcept {
  log::AtTaskBoundary(
      log::NamedLogger("App"), fmt::format("the page call {} got no answer", name),
      [&] { answer(tag, id, Error(fmt::format("{} {}: {}", name, failure, reason))); });
}

}  // namespace

void CallLoop::RunCalls(State& state, const std::shared_ptr<const Bindings>& bindings,
                        const Answer& answer, const StartTask& start_task) {
  for (;;) {
    std::pair<CallMessage, std::uint64_t> next;
    {
      MutexLock lock(&state.mutex);
      while (!state.stopped && state.calls.empty()) state.changed.Wait(&state.mutex);
      if (state.stopped) return;
      next = std::move(state.calls.front());
      state.calls.pop_front();
    }
    CallMessage call = std::move(next.first);
    const std::uint64_t tag = next.second;
    const std::int64_t id = call.id;
    const std::string name = call.name;
    const std::optional<std::string> not_started = log::WhatEscapes([&] {
      start_task([bindings, answer, call = std::move(call), tag] {
        const std::optional<std::string> failed =
            log::WhatEscapes([&] { answer(tag, call.id, DispatchCall(*bindings, call)); });
        if (failed) {
          AnswerWithError(answer, tag, call.id, call.name, "could not be answered", *failed);
        }
      });
    });
    // No task for this call: it gets an answer, and later calls still run.
    if (not_started) AnswerWithError(answer, tag, id, name, "could not start", *not_started);
  }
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
