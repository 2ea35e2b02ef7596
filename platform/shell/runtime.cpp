#include "platform/shell/runtime.h"

namespace platform::shell {

ShellRuntime::ShellRuntime(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}

log::NamedLogger ShellRuntime::NewNamedLogger(std::string name) const {
  return log::NamedLogger(std::move(name));
}

void ShellRuntime::EmitEvent(std::string name, nlohmann::json args) const {
  if (!args.is_array()) args = nlohmann::json::array({std::move(args)});
  queue_->Push(Event{std::move(name), std::move(args)});
}

}  // namespace platform::shell
