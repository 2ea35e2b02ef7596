#pragma once

#include <string_view>

namespace platform::shell {

// Where the delivery task hands each event: the web view, or a test's recorder.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Hands one event to the page and returns once it has been handled, so at most one
  // event is in flight and a slow page holds the backlog in the bounded queue.
  // json_args is the argument list without spaces, e.g. [{"avg":37}].
  virtual void Deliver(std::string_view name, std::string_view json_args) = 0;
};

}  // namespace platform::shell
