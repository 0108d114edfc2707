// Client free functions that come due while the library lock is held run
// only once it has been released. A free function may release handles of its
// own (a C++ callable that owns a logger does so in its destructor), and that
// takes the library lock again, which is not recursive.
#pragma once

#include <utility>
#include <vector>

#include "QuorvixLog.h"

namespace QuorvixLog {

// While one exists on a thread, the user data released on that thread is
// kept back; its destructor runs the free functions, in the order they came
// due. Made before the library lock is taken, so that it ends after the lock
// is released.
class DeferredReleases {
 public:
  DeferredReleases() noexcept;
  ~DeferredReleases();
  DeferredReleases(const DeferredReleases&) = delete;
  DeferredReleases& operator=(const DeferredReleases&) = delete;

 private:
  friend void releaseUserData(QX_LOG_FreeUserDataFunction freeUserData, void* userData) noexcept;

  std::vector<std::pair<QX_LOG_FreeUserDataFunction, void*>> pending_;
  DeferredReleases* outer_;
};

// Calls freeUserData(userData) now, or when the thread's DeferredReleases
// ends. A null freeUserData calls nothing.
void releaseUserData(QX_LOG_FreeUserDataFunction freeUserData, void* userData) noexcept;

}  // namespace QuorvixLog
