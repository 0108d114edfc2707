#include "common/BriefMutex.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#include "common/ReleasableState.h"

namespace QuorvixLog {
namespace {

// A waiter first watches for about ten microseconds, far beyond the sections
// a BriefMutex guards; then it gives its processor to other threads until
// watchFor has passed, for a holder that was preempted; only a holder slower
// than that (a client's callback) is worth a sleep.
constexpr int watchRounds = 200;
constexpr std::chrono::microseconds watchFor{200};

// Several mutexes share a slot, so its sleepers are all woken and each looks
// at its own mutex again.
struct SleeperSlot {
  std::mutex mutex;
  std::condition_variable wake;
};

struct Sleepers {
  static constexpr std::size_t slotCount = 64;
  SleeperSlot slots[slotCount];

  SleeperSlot& slotOf(const void* mutex) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(mutex);
    return slots[(address / alignof(std::uint32_t)) % slotCount];
  }
};

std::atomic<Sleepers*> currentSleepers{nullptr};

}  // namespace

void BriefMutex::lockContended() {
  for (int round = 0; round < watchRounds; ++round) {
    pause();
    if (try_lock()) return;
  }
  const auto until = std::chrono::steady_clock::now() + watchFor;
  do {
    std::this_thread::yield();
    if (try_lock()) return;
  } while (std::chrono::steady_clock::now() < until);
  SleeperSlot& slot = stateMadeOnFirstUse(currentSleepers).slotOf(this);
  std::unique_lock<std::mutex> sleeping(slot.mutex);
  // Marked as slept on before each sleep: whoever unlocks it then wakes the slot.
  while (state_.exchange(lockedWithSleepers, std::memory_order_acquire) != free) slot.wake.wait(sleeping);
}

// The slot's lock is taken and released first: a sleeper that marked the
// mutex holds it until it sleeps, so the wake cannot come before the sleep.
void BriefMutex::wakeSleepers() {
  SleeperSlot& slot = stateMadeOnFirstUse(currentSleepers).slotOf(this);
  { const std::lock_guard<std::mutex> marked(slot.mutex); }
  slot.wake.notify_all();
}

void releaseBriefMutexSleepers() noexcept { delete currentSleepers.exchange(nullptr, std::memory_order_acq_rel); }

// The old objects are not destroyed: their state names threads that are
// not in this process.
void resetBriefMutexSleepersInChild() noexcept {
  Sleepers* sleepers = currentSleepers.load(std::memory_order_relaxed);
  if (sleepers == nullptr) return;
  for (SleeperSlot& slot : sleepers->slots) {
    new (&slot.mutex) std::mutex;
    new (&slot.wake) std::condition_variable;
  }
}

}  // namespace QuorvixLog
