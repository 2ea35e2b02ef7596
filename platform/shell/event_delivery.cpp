#include "platform/shell/event_delivery.h"

#include <optional>
#include <string>

#include <fmt/core.h>

#include "platform/log/task_boundary.h"

namespace platform::shell {

std::string EncodeArgs(const nlohmann::json& args) {
  return args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EventDelivery::EventDelivery(std::shared_ptr<EventQueue> queue, std::shared_ptr<EventSink> sink)
    : queue_(std::move(queue)), sink_(std::move(sink)) {}

EventDelivery::~EventDelivery() { Stop(); }

void EventDelivery::Start() {
  if (task_.joinable()) return;
  task_ = std::thread([queue = queue_, sink = sink_] {
    const log::NamedLogger app_log("App");
    log::AtTaskBoundary(app_log, "the event delivery stopped", [&] {
      while (std::optional<Event> event = queue->Pop()) {
        // One event that fails to reach the page must not stop the ones after it: the
        // queue would fill and hold the sampling task for good. The line is only made
        // for a failure, not for every event.
        const std::optional<std::string> failed =
            log::WhatEscapes([&] { sink->Deliver(event->name, EncodeArgs(event->args)); });
        if (failed) {
          app_log.Error(fmt::format("the event {} was not delivered: {}", event->name, *failed));
        }
      }
    });
  });
}

void EventDelivery::Stop() {
  queue_->Close();
  if (task_.joinable()) task_.join();
}

}  // namespace platform::shell
