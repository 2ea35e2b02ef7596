#include "platform/shell/page_restarts.h"

namespace platform::shell {

bool PageRestarts::Ended(Clock::time_point at) {
  ends_.push_back(at);
  if (ends_.size() > kLimit) ends_.pop_front();
  return ends_.size() < kLimit || at - ends_.front() >= kWindow;
}

}  // namespace platform::shell
