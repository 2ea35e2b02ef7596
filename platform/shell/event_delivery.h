#pragma once

#include <memory>
#include <thread>

#include "platform/shell/event_queue.h"
#include "platform/shell/event_sink.h"

namespace platform::shell {

// The delivery task: takes events from the queue in order, encodes each argument list
// as compact JSON and hands it to the sink, one at a time. What the sink throws for an
// event becomes one error line of the logger "App", and delivery goes on with the next.
class EventDelivery {
 public:
  EventDelivery(std::shared_ptr<EventQueue> queue, std::shared_ptr<EventSink> sink);
  EventDelivery(const EventDelivery&) = delete;
  EventDelivery& operator=(const EventDelivery&) = delete;
  ~EventDelivery();

  void Start();
  // Closes the queue and waits for the task; the sink must not block for good by then.
  void Stop();

 private:
  std::shared_ptr<EventQueue> queue_;
  std::shared_ptr<EventSink> sink_;
  std::thread task_;
};

// The argument list as the page receives it: compact JSON, invalid UTF-8 replaced.
std::string EncodeArgs(const nlohmann::json& args);

}  // namespace platform::shell
