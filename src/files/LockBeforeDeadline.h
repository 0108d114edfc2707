// The crash write-out's way of taking a lock: tried again every millisecond
// until the deadline, then passed by (a signal handler waits for nothing
// without a bound).
#pragma once

#include <chrono>
#include <thread>

namespace QuorvixLog::Files {

template <typename Lockable>
bool lockBeforeDeadline(Lockable& lock, std::chrono::steady_clock::time_point deadline) noexcept {
  bool locked = lock.try_lock();
  while (!locked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    locked = lock.try_lock();
  }
  return locked;
}

}  // namespace QuorvixLog::Files
