// A mutex for critical sections of a few hundred nanoseconds (a copy into a
// buffer): a thread that finds it taken tries again for a moment before it
// sleeps. Sleeping and being woken cost tens of microseconds, a hundred
// times the wait; with std::mutex, four threads logging to one file spent
// most of their tail there.
#pragma once

#include <mutex>

namespace QuorvixLog {

class BriefMutex {
 public:
  void lock() {
    for (int attempt = 0; attempt < spinAttempts; ++attempt) {
      if (mutex_.try_lock()) return;
      pause();
    }
    mutex_.lock();
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

  // A moment's wait in a loop that watches memory another thread changes.
  static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

 private:
  // About ten microseconds at most: far beyond the sections it guards, far
  // below a slow holder (a client's callback) worth sleeping for.
  static constexpr int spinAttempts = 200;

  std::mutex mutex_;
};

}  // namespace QuorvixLog
