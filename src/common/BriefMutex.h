// A mutex of four bytes for critical sections of a few hundred nanoseconds
// (a copy into a buffer): taking it free is one inline compare-and-swap; a
// thread that finds it taken watches it for a moment before it sleeps, since
// sleeping and being woken cost tens of microseconds, a hundred times the
// usual wait. With std::mutex, four threads logging to one file spent most
// of their tail asleep on it. Sleepers wait in a process-wide table of
// condition variables shared by every BriefMutex (Drepper's three-state
// mutex, the table in the place of the futex).
#pragma once

#include <atomic>
#include <cstdint>

namespace QuorvixLog {

class BriefMutex {
 public:
  void lock() {
    if (!tryAcquire()) lockContended();
  }
  bool try_lock() noexcept { return state_.load(std::memory_order_relaxed) == free && tryAcquire(); }
  void unlock() {
    if (state_.exchange(free, std::memory_order_release) == lockedWithSleepers) wakeSleepers();
  }
  // Whether it was free at this moment: what its last holder did is seen.
  bool isFree() const noexcept { return state_.load(std::memory_order_acquire) == free; }
  // In a forked child, by the thread that held it across fork: threads that
  // slept on it are not in this process, and nobody is to be woken.
  void forgetSleepersInChild() noexcept { state_.store(locked, std::memory_order_relaxed); }

  // A moment's wait in a loop that watches memory another thread changes.
  static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

 private:
  enum : std::uint32_t { free = 0, locked = 1, lockedWithSleepers = 2 };

  bool tryAcquire() noexcept {
    std::uint32_t expected = free;
    return state_.compare_exchange_strong(expected, locked, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void lockContended();
  void wakeSleepers();

  std::atomic<std::uint32_t> state_{free};
};

// At unload, with no thread left in a library call: deletes the table of
// sleepers. In a forked child: makes its locks and condition variables anew
// in place (a thread that was going to sleep may have held one of them),
// allocating nothing.
void releaseBriefMutexSleepers() noexcept;
void resetBriefMutexSleepersInChild() noexcept;

}  // namespace QuorvixLog
