#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace platform {

// How a task of our own is started. Throws std::system_error when the system has no
// thread to give; tests put in one that does, since a real system won't on demand.
using StartTask = std::function<void(std::function<void()> task)>;

// On a thread of its own that nobody joins: the task may outlast whoever started it.
inline void StartDetached(std::function<void()> task) { std::thread(std::move(task)).detach(); }

}  // namespace platform
