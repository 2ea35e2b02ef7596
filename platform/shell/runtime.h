#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log/named_logger.h"
#include "platform/shell/event_queue.h"

namespace platform::shell {

// The handle the shell gives to start hooks: a logger factory and the event emitter.
// Cheap to copy; every copy shares the one event queue, which lives as long as any copy.
class ShellRuntime {
 public:
  explicit ShellRuntime(std::shared_ptr<EventQueue> queue);

  log::NamedLogger NewNamedLogger(std::string name) const;

  // Queues the event for the page, waiting while the queue is full. args is the
  // argument list; anything but an array is sent as a list of that one value.
  void EmitEvent(std::string name, nlohmann::json args) const;

 private:
  std::shared_ptr<EventQueue> queue_;
};

}  // namespace platform::shell
