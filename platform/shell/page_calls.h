#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/mutex.h"
#include "platform/shell/binding.h"
#include "platform/shell/page_message.h"

namespace platform::shell {

// Calls the bound method a page call names. An unbound name (the start hook's included)
// is refused and a wrong argument count rejected, both without calling anything; what the
// method throws becomes the error.
Result<nlohmann::json> DispatchCall(const Bindings& bindings, const CallMessage& call);

// The call loop: takes page calls in order and runs each in a task of its own, which
// answers through `answer` when the method returns. Each call carries a tag of the
// submitter's, handed back with its answer (the shell's: the document that made it).
// A call whose answer throws is answered again with the error, and so is one whose task
// cannot start; only when that answer throws too is the call left with one error line of
// the logger "App". The loop goes on either way.
class CallLoop {
 public:
  // Called on the call's own thread, once per call, as soon as its method returns: from
  // several threads at once, in no fixed order, and possibly after Stop or the loop's
  // destruction. It must be thread-safe and must not reach into the window directly.
  using Answer =
      std::function<void(std::uint64_t tag, std::int64_t id, const Result<nlohmann::json>& result)>;

  // bindings is read only once the first call arrives, so it may be filled after Start.
  // start_task starts each call's task: by default a detached thread, since a call may
  // outlast the window and the process does not wait for it.
  CallLoop(std::shared_ptr<const Bindings> bindings, Answer answer,
           StartTask start_task = StartDetached);
  CallLoop(const CallLoop&) = delete;
  CallLoop& operator=(const CallLoop&) = delete;
  ~CallLoop();

  void Start();
  void Submit(CallMessage call, std::uint64_t tag);
  // Ends the loop; calls already running finish in their own tasks and still answer.
  void Stop();

 private:
  // Shared with the loop's task.
  struct State {
    Mutex mutex;
    CondVar changed;
    std::deque<std::pair<CallMessage, std::uint64_t>> calls GUARDED_BY(mutex);
    bool stopped GUARDED_BY(mutex) = false;
  };
  // The loop's task: takes each call and starts its task, until Stop.
  static void RunCalls(State& state, const std::shared_ptr<const Bindings>& bindings,
                       const Answer& answer, const StartTask& start_task);

  std::shared_ptr<const Bindings> bindings_;
  Answer answer_;
  StartTask start_task_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread task_;
};

}  // namespace platform::shell
